#pragma once
// The enumerations through which the game talks to the ad layer. They sit below the ad
// controller so that the device profile, analytics and cross-promotion can name them too;
// the controller aliases them (AdController::AdType).
#include <cstdint>
#include <string_view>

namespace zorv {

enum class AdType : std::int32_t { STATIC = 0, INTERSTITIAL = 1, REWARDED = 2, REWARDED_INTERSTITIAL = 3, OPEN_AD = 4 };
enum class BannerAdTypes : std::int32_t { BANNER = 0, ADAPTIVE = 1, NATIVE = 2 };
// The device-setting mode the controller reports to analytics.
enum class DeviceSetting : std::int32_t {
  NONE = 0,
  Device_8_1 = 1,
  Device_8_1_LoWMemory = 2,
  LowMemory = 3,
  LowGraphicMemory = 4,
  LowBattery = 5,
  TrimMemory = 6,
};
enum class RewardsMethod : std::int32_t { PerFrame = 0, OnAppResume = 1, OnGaveReward = 2 };

// Member names exactly as analytics reports them; "" for a value outside the enumeration.
[[nodiscard]] std::string_view AdTypeName(AdType type) noexcept;
[[nodiscard]] std::string_view BannerAdTypeName(BannerAdTypes type) noexcept;
[[nodiscard]] std::string_view DeviceSettingName(DeviceSetting mode) noexcept;
[[nodiscard]] std::string_view RewardsMethodName(RewardsMethod method) noexcept;

}  // namespace zorv

#pragma once
// The device-settings document: per operating-system version, thresholds for system memory,
// graphics memory and battery, and what to do at or below each; plus the ad formats allowed
// on a low-end device, when ads are limited and after a low-memory warning.
//
// The document comes from outside (remote configuration), so it is read whole and checked
// before it is used: ReadDeviceSettings either returns the settings or a message naming the
// member that is wrong, never half a document.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ad_policy/ads_control.h"

namespace zorv {

enum class DeviceType : std::int32_t { Android = 0, Ios = 1 };

enum class AndroidOS : std::int32_t {
  Unknown = -1,  // an entry without "os": never matches
  Any = 0,
  Android_5_0 = 1,
  Android_5_1 = 2,
  Android_6_0 = 3,
  Android_7_0 = 4,
  Android_7_1 = 5,
  Android_8_0 = 6,
  Android_8_1 = 7,
  Android_9_0 = 8,
  Android_10 = 9,
  Android_11 = 10,
  Android_12 = 11,
};

enum class IOSOS : std::int32_t {
  Unknown = -1,  // an entry without "os": never matches
  Any = 0,
  IOS_11 = 1,
  IOS_12 = 2,
  IOS_13 = 3,
  IOS_14 = 4,
  IOS_15 = 5,
};

struct DeviceLowMemorySettings {
  bool lowEndDevice = false;
  bool limitAds = false;
  bool operator==(const DeviceLowMemorySettings&) const = default;
};

struct DeviceHardwareSettings {
  std::int32_t threshold_SystemMemory = 2048;  // megabytes
  std::optional<DeviceLowMemorySettings> onLowMemorySettings;
  std::int32_t threshold_GraphicsMemory = 512;  // megabytes
  std::optional<DeviceLowMemorySettings> onlowGraphicsMemorySettings;
  std::int32_t threshold_BatteryLevel = 0;  // percent
  std::optional<DeviceLowMemorySettings> onLowBatterySettings;
  bool operator==(const DeviceHardwareSettings&) const = default;
};

struct AndroidDevice {
  AndroidOS os = AndroidOS::Any;
  DeviceHardwareSettings deviceHardware;
  bool operator==(const AndroidDevice&) const = default;
};

struct IOSDevice {
  IOSOS os = IOSOS::Any;
  DeviceHardwareSettings deviceHardware;
  bool operator==(const IOSDevice&) const = default;
};

struct DeviceSettings {
  DeviceType platform = DeviceType::Android;
  std::vector<AndroidDevice> androidSettings;
  std::vector<IOSDevice> iosSettings;
  std::optional<AdsControl> lowEndDeviceSettings;
  std::optional<AdsControl> limitadsettings;
  std::optional<AdsControl> lowMemorySettings;
  bool operator==(const DeviceSettings&) const = default;
};

// The OS name a device's operating-system text must contain; "" for Any or outside the table.
[[nodiscard]] std::string_view GetAndroidOSName(const AndroidDevice& androidDevice) noexcept;
[[nodiscard]] std::string_view GetIOSOSName(const IOSDevice& iosDevice) noexcept;
// Member names as the document writes them; "" outside the table.
[[nodiscard]] std::string_view AndroidOSMemberName(AndroidOS os) noexcept;
[[nodiscard]] std::string_view IOSOSMemberName(IOSOS os) noexcept;
[[nodiscard]] std::string_view DeviceTypeName(DeviceType type) noexcept;

// The settings, or why the document was refused ("androidSettings[1].os: unknown value \"Android_99\" (one of Any,
// Android_5_0, ...)").
using DeviceSettingsReadResult = std::variant<DeviceSettings, std::string>;

// Reads and checks the whole document. A missing array counts as empty, a missing object as
// absent, a missing threshold as its default, a missing "os" as an entry that never matches.
// Bad JSON, a member of the wrong type and an unknown member or member name refuse it.
[[nodiscard]] DeviceSettingsReadResult ReadDeviceSettings(std::string_view text);

// The document text of the settings (the reverse of reading).
[[nodiscard]] std::string WriteDeviceSettings(const DeviceSettings& settings);

}  // namespace zorv

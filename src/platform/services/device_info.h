#pragma once
// What the game may ask of the phone it runs on, as the world file describes it. Focus lost and
// regained reach components through Engine::SetFocus; this service keeps the rest.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/listener_list.h"
#include "platform/engine/word_table.h"
#include "platform/world/screen.h"

namespace zorv {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalNetwork };
enum class DevicePlatform { Android, Ios, Desktop };

inline constexpr auto kReachabilityWords = Words<NetworkReachability>({
    {"none", NetworkReachability::NotReachable},
    {"carrier", NetworkReachability::ViaCarrier},
    {"wifi", NetworkReachability::ViaLocalNetwork},
});
inline constexpr auto kPlatformWords = Words<DevicePlatform>(
    {{"Android", DevicePlatform::Android}, {"Ios", DevicePlatform::Ios}, {"Desktop", DevicePlatform::Desktop}});
inline constexpr auto kOrientationWords = Words<ScreenOrientation>({
    {"Portrait", ScreenOrientation::Portrait},
    {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
    {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
    {"LandscapeRight", ScreenOrientation::LandscapeRight},
});

[[nodiscard]] std::string_view ReachabilityName(NetworkReachability reachability) noexcept;
[[nodiscard]] std::string_view PlatformName(DevicePlatform platform) noexcept;
[[nodiscard]] std::string_view OrientationName(ScreenOrientation orientation) noexcept;

struct DeviceProfile {
  DevicePlatform platform = DevicePlatform::Android;
  std::string operatingSystem = "Android OS 11 / API-30 (RP1A.200720.011)";
  std::string model = "Zorv Phone 1";
  int systemMemory = 4096;    // megabytes
  int graphicsMemory = 1024;  // megabytes
  float batteryLevel = -1;    // 0..1, -1 when the device cannot tell
  std::string appVersion = "1.0";
  std::string productName = "Zorv";
};

struct InstalledPackagesProfile {
  std::vector<std::string> packages;
  bool queryFails = false;  // the platform's package query itself fails
};

class DeviceInfo {
 public:
  DeviceInfo() = default;
  DeviceInfo(DeviceProfile device, ScreenProfile screen, InstalledPackagesProfile packages,
             NetworkReachability reachability);

  [[nodiscard]] const DeviceProfile& Device() const noexcept { return device_; }
  [[nodiscard]] DevicePlatform Platform() const noexcept { return device_.platform; }
  [[nodiscard]] const std::string& OperatingSystem() const noexcept { return device_.operatingSystem; }
  [[nodiscard]] const std::string& DeviceModel() const noexcept { return device_.model; }
  [[nodiscard]] int SystemMemorySize() const noexcept { return device_.systemMemory; }
  [[nodiscard]] int GraphicsMemorySize() const noexcept { return device_.graphicsMemory; }
  [[nodiscard]] float BatteryLevel() const noexcept { return device_.batteryLevel; }
  [[nodiscard]] const std::string& AppVersion() const noexcept { return device_.appVersion; }
  [[nodiscard]] const std::string& ProductName() const noexcept { return device_.productName; }
  void SetDevice(DeviceProfile device) { device_ = std::move(device); }
  void SetBatteryLevel(float level) noexcept { device_.batteryLevel = level; }

  [[nodiscard]] NetworkReachability Reachability() const noexcept { return reachability_; }
  [[nodiscard]] bool NetworkReachable() const noexcept { return reachability_ != NetworkReachability::NotReachable; }
  void SetReachability(NetworkReachability reachability) noexcept { reachability_ = reachability; }

  // Screen.
  [[nodiscard]] const ScreenProfile& Screen() const noexcept { return screen_; }
  [[nodiscard]] float Dpi() const noexcept { return screen_.dpi; }
  // The safe area; a zero width means the whole screen.
  [[nodiscard]] SafeArea SafeAreaRect() const noexcept;
  [[nodiscard]] ScreenOrientation Orientation() const noexcept { return screen_.orientation; }
  void SetScreen(ScreenProfile screen) { screen_ = std::move(screen); }

  // Installed packages. The list exists only on Android; elsewhere it is empty and every
  // query answers false. nullopt when the query fails.
  [[nodiscard]] std::optional<std::vector<std::string>> InstalledPackages() const;
  // False off Android, when the query fails, or when the package is absent.
  [[nodiscard]] bool IsPackageInstalled(std::string_view package) const;
  void SetInstalledPackages(InstalledPackagesProfile packages) { packages_ = std::move(packages); }

  // The platform's low-memory warning: listeners run on the main thread, in subscription order.
  std::size_t AddLowMemoryListener(std::function<void()> listener);
  void RemoveLowMemoryListener(std::size_t id);
  void RaiseLowMemory();
  [[nodiscard]] int LowMemoryWarnings() const noexcept { return lowMemoryWarnings_; }

 private:
  DeviceProfile device_;
  ScreenProfile screen_;
  InstalledPackagesProfile packages_;
  NetworkReachability reachability_ = NetworkReachability::ViaLocalNetwork;
  ListenerSlots<std::size_t, std::function<void()>> lowMemory_;
  std::size_t nextListener_ = 1;
  int lowMemoryWarnings_ = 0;
};

}  // namespace zorv

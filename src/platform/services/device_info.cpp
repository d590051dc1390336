/*
 * Answers questions about the simulated device from the profiles it was given, and passes
 * low-memory warnings on to listeners. The queries only read those profiles, so a replaced profile
 * shows in the next answer.
 */
#include "platform/services/device_info.h"

#include <algorithm>
#include <utility>

namespace zorv {

std::string_view ReachabilityName(NetworkReachability reachability) noexcept {
  return kReachabilityWords.ToWord(reachability, "none");
}

std::string_view PlatformName(DevicePlatform platform) noexcept { return kPlatformWords.ToWord(platform, "Desktop"); }

std::string_view OrientationName(ScreenOrientation orientation) noexcept {
  return kOrientationWords.ToWord(orientation, "LandscapeLeft");
}

DeviceInfo::DeviceInfo(DeviceProfile device, ScreenProfile screen, InstalledPackagesProfile packages,
                       NetworkReachability reachability)
    : device_(std::move(device)), screen_(screen), packages_(std::move(packages)), reachability_(reachability) {}

SafeArea DeviceInfo::SafeAreaRect() const noexcept {
  // Both sides must be positive for the profile's own area to count. On a 1080 by 2340 screen, an
  // area of width 1080 and height 0 still gives the full 1080 by 2340.
  if (screen_.safeArea.width > 0 && screen_.safeArea.height > 0) return screen_.safeArea;
  return SafeArea{0, 0, static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
}

std::optional<std::vector<std::string>> DeviceInfo::InstalledPackages() const {
  // The platform is checked before queryFails, so off Android the answer is an empty list, not
  // nullopt.
  if (device_.platform != DevicePlatform::Android) return std::vector<std::string>{};
  if (packages_.queryFails) return std::nullopt;
  return packages_.packages;
}

bool DeviceInfo::IsPackageInstalled(std::string_view package) const {
  if (device_.platform != DevicePlatform::Android || packages_.queryFails) return false;
  return std::find(packages_.packages.begin(), packages_.packages.end(), package) != packages_.packages.end();
}

std::size_t DeviceInfo::AddLowMemoryListener(std::function<void()> listener) {
  // An empty listener uses up an id but is not stored, so removing that id later matches nothing.
  const std::size_t id = nextListener_++;
  if (listener) lowMemory_.Add(id, std::move(listener));
  return id;
}

void DeviceInfo::RemoveLowMemoryListener(std::size_t id) {
  lowMemory_.RemoveIf([id](std::size_t e) { return e == id; });
}

void DeviceInfo::RaiseLowMemory() {
  // Counted before delivery, so a listener that reads LowMemoryWarnings sees the current warning
  // included.
  ++lowMemoryWarnings_;
  lowMemory_.Deliver(Delivery::Current, [](std::size_t, const std::function<void()>& fn) { fn(); });
}

}  // namespace zorv

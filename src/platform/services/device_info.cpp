#include "platform/services/device_info.h"

#include <algorithm>
#include <utility>

namespace zorv {

std::string_view ReachabilityName(NetworkReachability reachability) noexcept {
  switch (reachability) {
    case NetworkReachability::NotReachable: return "none";
    case NetworkReachability::ViaCarrier: return "carrier";
    case NetworkReachability::ViaLocalNetwork: return "wifi";
  }
  return "none";
}

std::string_view PlatformName(DevicePlatform platform) noexcept {
  switch (platform) {
    case DevicePlatform::Android: return "Android";
    case DevicePlatform::Ios: return "Ios";
    case DevicePlatform::Desktop: return "Desktop";
  }
  return "Desktop";
}

std::string_view OrientationName(ScreenOrientation orientation) noexcept {
  switch (orientation) {
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
  }
  return "LandscapeLeft";
}

DeviceInfo::DeviceInfo(DeviceProfile device, ScreenProfile screen, InstalledPackagesProfile packages,
                       NetworkReachability reachability)
    : device_(std::move(device)), screen_(screen), packages_(std::move(packages)),
      reachability_(reachability) {}

SafeArea DeviceInfo::SafeAreaRect() const noexcept {
  if (screen_.safeArea.width > 0 && screen_.safeArea.height > 0) return screen_.safeArea;
  return SafeArea{0, 0, static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
}

std::optional<std::vector<std::string>> DeviceInfo::InstalledPackages() const {
  if (device_.platform != DevicePlatform::Android) return std::vector<std::string>{};
  if (packages_.queryFails) return std::nullopt;
  return packages_.packages;
}

bool DeviceInfo::IsPackageInstalled(std::string_view package) const {
  if (device_.platform != DevicePlatform::Android || packages_.queryFails) return false;
  return std::find(packages_.packages.begin(), packages_.packages.end(), package) != packages_.packages.end();
}

std::size_t DeviceInfo::AddLowMemoryListener(std::function<void()> listener) {
  const std::size_t id = nextListener_++;
  if (listener) lowMemory_.push_back(Listener{id, std::move(listener)});
  return id;
}

void DeviceInfo::RemoveLowMemoryListener(std::size_t id) {
  std::erase_if(lowMemory_, [id](const Listener& l) { return l.id == id; });
}

void DeviceInfo::RaiseLowMemory() {
  ++lowMemoryWarnings_;
  // A listener may subscribe or leave while the warning is delivered.
  const std::vector<Listener> snapshot = lowMemory_;
  for (const Listener& l : snapshot) {
    const bool stillThere = std::any_of(lowMemory_.begin(), lowMemory_.end(), [&](const Listener& x) { return x.id == l.id; });
    if (stillThere) l.fn();
  }
}

}  // namespace zorv

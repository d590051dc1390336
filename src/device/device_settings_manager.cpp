/*
 * Turns a settings document into writes to the static AdConstants flags. GetJson parses and stores
 * the document, CheckDevice picks the entries that match the running system, TestRules compares
 * their thresholds with the DeviceInfo readings, and SetAdsControl applies the reaction of each
 * rule that fires. The stored deviceSettings are shared by these steps, so a document has to be
 * read before the check for its values to count. ApplyLowMemorySettings stands apart from the
 * classification and uses its own optional block.
 */
#include "device/device_settings_manager.h"

#include <variant>

#include "ad_policy/ad_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/services/device_info.h"

namespace zorv {

namespace {
std::string Framed(std::string_view name, std::string_view what) {
  return "========== " + std::string(name) + " " + std::string(what) + " =============";
}
}  // namespace

// Parses into a local result and moves it into deviceSettings only after the error alternative is
// ruled out, so the old settings survive a refusal.
bool DeviceSettingsManager::Read(std::string_view text) {
  DeviceSettingsReadResult result = ReadDeviceSettings(text);
  if (auto* refused = std::get_if<std::string>(&result)) {
    log().Warning("device settings document refused, settings unchanged: " + *refused);
    return false;
  }
  deviceSettings = std::move(std::get<DeviceSettings>(result));
  return true;
}

void DeviceSettingsManager::GetJson(std::string_view deviceSettingsJson) {
  if (!Read(deviceSettingsJson)) return;
  CheckDevice();
}

void DeviceSettingsManager::GetJsonText(std::string_view deviceSettingsJson) {
  if (!Read(deviceSettingsJson)) return;
  // front() below needs at least one entry, so an empty list is logged and left here.
  if (deviceSettings.androidSettings.empty()) {
    log().Info("Device settings are: (no Android entries)");
    return;
  }
  log().Info("Device settings are: " + std::string(AndroidOSMemberName(deviceSettings.androidSettings.front().os)));
}

// Both flags are overwritten on each call, so when several rules fire the last one with a reaction
// decides them: limitAds true from memory and then false from battery ends as false. The format
// switches come from the document-wide blocks, and a missing block leaves them as they are.
void DeviceSettingsManager::SetAdsControl(const std::optional<DeviceLowMemorySettings>& lowmemorySettings) {
  // A rule whose reaction the document leaves out has nothing to apply.
  if (!lowmemorySettings) return;
  AdConstants::isLowEndDevice = lowmemorySettings->lowEndDevice;
  AdConstants::limitAds = lowmemorySettings->limitAds;
  if (lowmemorySettings->lowEndDevice && deviceSettings.lowEndDeviceSettings)
    AdConstants::ApplyAdsControl(*deviceSettings.lowEndDeviceSettings);
  // After the low-end copy, so limiting wins.
  if (lowmemorySettings->limitAds && deviceSettings.limitadsettings)
    AdConstants::ApplyAdsControl(*deviceSettings.limitadsettings);
}

// Tests the three rules independently, in the order memory, graphics, battery, and returns true if
// at least one fired, even when its reaction is absent. strictlyBelow affects only the two memory
// rules: a reading of 3000 against a threshold of 3000 fires when it is false and not when it is
// true.
template <class Device>
bool DeviceSettingsManager::TestRules(const Device& device, std::string_view name, bool strictlyBelow) {
  const DeviceInfo* info = engine().services().Find<DeviceInfo>();
  ZORV_GUARD(info != nullptr, false);
  const DeviceHardwareSettings& hw = device.deviceHardware;
  auto low = [strictlyBelow](int value, std::int32_t threshold) {
    return strictlyBelow ? value < threshold : value <= threshold;
  };
  bool fired = false;
  if (low(info->SystemMemorySize(), hw.threshold_SystemMemory)) {
    log().Info(Framed(name, "Has low Ram than threshold"));
    SetAdsControl(hw.onLowMemorySettings);
    fired = true;
  }
  if (low(info->GraphicsMemorySize(), hw.threshold_GraphicsMemory)) {
    log().Info(Framed(name, "Has low Graphics than threshold"));
    SetAdsControl(hw.onlowGraphicsMemorySettings);
    fired = true;
  }
  // Percent to a fraction in floating point (20 is 0.2, not 0), in the battery's own precision
  // so that a level of exactly 0.2 counts as at the threshold. A battery that cannot tell reads -1.
  if (info->BatteryLevel() <= static_cast<float>(hw.threshold_BatteryLevel) / 100.0f) {
    log().Info(Framed(name, "Has low Battery than threshold"));
    SetAdsControl(hw.onLowBatterySettings);
    fired = true;
  }
  return fired;
}

// Makes a first pass over the entries matching the system text and a second over the Any entries,
// which runs only if nothing fired before. Android entries are tested with strictlyBelow false,
// iOS entries with true. Another platform value, or an empty list, gives false.
bool DeviceSettingsManager::CheckDevice() {
  const DeviceInfo* info = engine().services().Find<DeviceInfo>();
  ZORV_GUARD(info != nullptr, false);
  const std::string& osText = info->OperatingSystem();
  bool fired = false;

  if (deviceSettings.platform == DeviceType::Android) {
    if (deviceSettings.androidSettings.empty()) return false;
    for (const AndroidDevice& device : deviceSettings.androidSettings) {
      const std::string_view name = GetAndroidOSName(device);
      // The empty name has to be skipped first, because find() locates an empty string in every
      // text and the entry would match each device.
      if (name.empty() || osText.find(name) == std::string::npos) continue;
      log().Info(Framed(name, "Detected"));
      currentAndroidDevice = device;
      // TestRules stands left of the || so that it still runs once fired is true; swapped, the
      // entries after the first hit would be skipped. The current device is likewise the last
      // match, not the first.
      fired = TestRules(device, name, false) || fired;
    }
    if (fired) return true;
    for (const AndroidDevice& device : deviceSettings.androidSettings) {
      if (device.os != AndroidOS::Any) continue;
      currentAndroidDevice = device;
      fired = TestRules(device, "Any", false) || fired;
    }
    return fired;
  }

  if (deviceSettings.platform == DeviceType::Ios) {
    if (deviceSettings.iosSettings.empty()) return false;
    for (const IOSDevice& device : deviceSettings.iosSettings) {
      const std::string_view name = GetIOSOSName(device);
      // An Any entry matches here without a look at the system text, so it is tested in document
      // order among the named entries.
      const bool matches = device.os == IOSOS::Any || (!name.empty() && osText.find(name) != std::string::npos);
      if (!matches) continue;
      log().Info(Framed(name, "Detected"));
      currentIosDevice = device;
      fired = TestRules(device, name, true) || fired;
    }
    if (fired) return true;
    for (const IOSDevice& device : deviceSettings.iosSettings) {
      if (device.os != IOSOS::Any) continue;
      currentIosDevice = device;
      fired = TestRules(device, "Any", true) || fired;
    }
    return fired;
  }
  return false;
}

void DeviceSettingsManager::ApplyLowMemorySettings() {
  if (deviceSettings.lowMemorySettings) AdConstants::ApplyAdsControl(*deviceSettings.lowMemorySettings);
}

void DeviceSettingsManager::ApplyLowMemorySettings(const Handle<DeviceSettingsManager>& manager) {
  ZORV_GUARD(manager);
  manager->ApplyLowMemorySettings();
}

// Writes the settings passed in, not the member deviceSettings, which stay untouched.
std::string DeviceSettingsManager::SaveJson(const DeviceSettings& settings) {
  std::string text = WriteDeviceSettings(settings);
  log().Info("Json String: " + text + "\n ============= Json Ends here ==============");
  return text;
}

}  // namespace zorv

// The device-settings reader on any bytes: it never crashes; a refused document leaves the
// manager's settings and the ad policy flags as they were; an accepted one reads back the same
// from its own written form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "ad_policy/ad_constants.h"
#include "device/device_settings.h"
#include "device/device_settings_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/device_info.h"

namespace {

// Built once and kept for the whole run, since an engine per input would be slow. Whatever an
// input can change must therefore be reset before the next one.
struct Rig {
  zorv::Engine engine;
  zorv::DeviceSettingsManager* manager = nullptr;
  zorv::DeviceSettings base;
  bool refused = false;

  Rig() {
    engine.services().Emplace<zorv::DeviceInfo>();
    manager = &engine.CreateObject("RemoteDeviceSettings").AddComponent<zorv::DeviceSettingsManager>();
    // The base is deliberately not empty: with default settings, a refused document that wiped
    // them would look the same as one that left them alone.
    base.androidSettings.push_back({zorv::AndroidOS::Android_8_1, {}});
    base.lowMemorySettings = zorv::AdsControl{};
    // GetJson's result is not used here; the refusal shows up as a log line, so the listener turns
    // it into a flag.
    engine.log().AddListener([this](zorv::LogLevel, std::string_view text) {
      if (text.find("device settings document refused") != std::string_view::npos) refused = true;
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  zorv::AdConstants::Reset();
  rig.manager->deviceSettings = rig.base;
  rig.refused = false;
  // Taken after Reset and before the document is read, so a difference can come only from this
  // input.
  const zorv::AdsControl flags = zorv::AdConstants::CurrentAdsControl();
  rig.manager->GetJson(text);
  // The same bytes go through the plain reader, whose verdict says what the manager should have
  // done.
  const auto read = zorv::ReadDeviceSettings(text);

  if (const auto* reason = std::get_if<std::string>(&read)) {
    if (!rig.refused || reason->empty() || !(rig.manager->deviceSettings == rig.base) ||
        !(zorv::AdConstants::CurrentAdsControl() == flags) || zorv::AdConstants::isLowEndDevice ||
        zorv::AdConstants::limitAds) {
      std::fprintf(stderr, "refused document changed the settings or gave no reason\n");
      std::abort();
    }
    return 0;
  }
  const auto& settings = std::get<zorv::DeviceSettings>(read);
  if (rig.refused || !(rig.manager->deviceSettings == settings)) {
    std::fprintf(stderr, "accepted document was not taken whole\n");
    std::abort();
  }
  // Settings are compared, not text, so the written form may differ from the input in spacing or
  // order.
  const auto again = zorv::ReadDeviceSettings(zorv::WriteDeviceSettings(settings));
  if (!std::holds_alternative<zorv::DeviceSettings>(again) || !(std::get<zorv::DeviceSettings>(again) == settings)) {
    std::fprintf(stderr, "accepted settings do not read back\n");
    std::abort();
  }
  return 0;
}

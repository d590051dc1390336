#pragma once
// Classifies the device against the device-settings document and limits ad formats on weak
// devices by writing the ad policy flags; switches formats off on a low-memory warning.
#include <optional>
#include <string>
#include <string_view>

#include "device/device_settings.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace zorv {

class DeviceSettingsManager : public Component {
 public:
  // The settings in use: the template's until a document has been read.
  DeviceSettings deviceSettings;
  std::optional<AndroidDevice> currentAndroidDevice;
  std::optional<IOSDevice> currentIosDevice;

  // Reads the document into the settings and checks the device. A refused document is logged
  // and changes nothing.
  void GetJson(std::string_view deviceSettingsJson);
  // Reads the document without checking the device (a tool).
  void GetJsonText(std::string_view deviceSettingsJson);
  // Classifies the device; true when a rule fired.
  bool CheckDevice();
  void SetAdsControl(const std::optional<DeviceLowMemorySettings>& lowmemorySettings);
  void ApplyLowMemorySettings();
  // The settings as document text, logged and returned (an authoring tool).
  std::string SaveJson(const DeviceSettings& settings);

  // The ad controller's low-memory handler reaches the manager through a reference that may be
  // empty (the "RemoteDeviceSettings" template missing): then it logs and does nothing.
  static void ApplyLowMemorySettings(const Handle<DeviceSettingsManager>& manager);

 private:
  [[nodiscard]] bool Read(std::string_view text);
  template <class Device>
  bool TestRules(const Device& device, std::string_view name, bool strictlyBelow);
};

}  // namespace zorv

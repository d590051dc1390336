#include "device/device_settings.h"

#include <array>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/services/json_reader.h"

namespace zorv {

namespace {
using nlohmann::json;

struct AndroidName {
  AndroidOS os;
  const char* member;
  const char* osName;
};
constexpr std::array<AndroidName, 12> kAndroidNames{{
    {AndroidOS::Any, "Any", ""},
    {AndroidOS::Android_5_0, "Android_5_0", "Android OS 5.0"},
    {AndroidOS::Android_5_1, "Android_5_1", "Android OS 5.1"},
    {AndroidOS::Android_6_0, "Android_6_0", "Android OS 6.0"},
    {AndroidOS::Android_7_0, "Android_7_0", "Android OS 7.0"},
    {AndroidOS::Android_7_1, "Android_7_1", "Android OS 7.1"},
    {AndroidOS::Android_8_0, "Android_8_0", "Android OS 8.0"},
    {AndroidOS::Android_8_1, "Android_8_1", "Android OS 8.1"},
    {AndroidOS::Android_9_0, "Android_9_0", "Android OS 9.0"},
    {AndroidOS::Android_10, "Android_10", "Android OS 10"},
    {AndroidOS::Android_11, "Android_11", "Android OS 11"},
    {AndroidOS::Android_12, "Android_12", "Android OS 12"},
}};

struct IosName {
  IOSOS os;
  const char* member;
  const char* osName;
};
constexpr std::array<IosName, 6> kIosNames{{
    {IOSOS::Any, "Any", ""},
    {IOSOS::IOS_11, "IOS_11", "iPhone OS 11"},
    {IOSOS::IOS_12, "IOS_12", "iPhone OS 12"},
    {IOSOS::IOS_13, "IOS_13", "iPhone OS 13"},
    {IOSOS::IOS_14, "IOS_14", "iPhone OS 14"},
    {IOSOS::IOS_15, "IOS_15", "iPhone OS 15"},
}};

// A refusal on its way out: the path of the member and what is wrong with it.
struct Refused {
  std::string message;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

const json& Object(const json& value, const std::string& path) {
  if (!value.is_object()) throw Refused{path + ": expected an object"};
  return value;
}

void OnlyMembers(const json& object, const std::string& path, std::initializer_list<const char*> allowed) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* name : allowed) known = known || key == name;
    if (!known) throw Refused{(path.empty() ? std::string() : path + ".").append(key).append(": unknown member")};
  }
}

std::string Path(const std::string& parent, const char* member) {
  return parent.empty() ? std::string(member) : parent + "." + member;
}

const json* Member(const json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool ReadBool(const json& object, const std::string& path, const char* name) {
  const json* v = Member(object, name);
  if (!v) return false;
  if (!v->is_boolean()) throw Refused{Path(path, name) + ": expected true or false"};
  return v->get<bool>();
}

std::int32_t ReadInt(const json& object, const std::string& path, const char* name, std::int32_t def) {
  const json* v = Member(object, name);
  if (!v) return def;
  if (!v->is_number_integer()) throw Refused{Path(path, name) + ": expected a whole number"};
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      throw Refused{Path(path, name) + ": out of range"};
    return static_cast<std::int32_t>(u);
  }
  const auto i = v->get<std::int64_t>();
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
    throw Refused{Path(path, name) + ": out of range"};
  return static_cast<std::int32_t>(i);
}

std::optional<AdsControl> ReadAdsControl(const json& parent, const std::string& parentPath, const char* name) {
  const json* v = Member(parent, name);
  if (!v) return std::nullopt;
  const std::string path = Path(parentPath, name);
  const json& o = Object(*v, path);
  OnlyMembers(o, path,
              {"banner", "adaptiveBanner", "native", "staticAd", "interstitialAd", "RewardedAd",
               "RewardedInterstitialAd", "appOpenAd"});
  AdsControl c;
  c.banner = ReadBool(o, path, "banner");
  c.adaptiveBanner = ReadBool(o, path, "adaptiveBanner");
  c.native = ReadBool(o, path, "native");
  c.staticAd = ReadBool(o, path, "staticAd");
  c.interstitialAd = ReadBool(o, path, "interstitialAd");
  c.RewardedAd = ReadBool(o, path, "RewardedAd");
  c.RewardedInterstitialAd = ReadBool(o, path, "RewardedInterstitialAd");
  c.appOpenAd = ReadBool(o, path, "appOpenAd");
  return c;
}

std::optional<DeviceLowMemorySettings> ReadReaction(const json& parent, const std::string& parentPath, const char* name) {
  const json* v = Member(parent, name);
  if (!v) return std::nullopt;
  const std::string path = Path(parentPath, name);
  const json& o = Object(*v, path);
  OnlyMembers(o, path, {"lowEndDevice", "limitAds"});
  return DeviceLowMemorySettings{ReadBool(o, path, "lowEndDevice"), ReadBool(o, path, "limitAds")};
}

DeviceHardwareSettings ReadHardware(const json& entry, const std::string& entryPath) {
  DeviceHardwareSettings hw;
  const json* v = Member(entry, "deviceHardware");
  if (!v) return hw;
  const std::string path = Path(entryPath, "deviceHardware");
  const json& o = Object(*v, path);
  OnlyMembers(o, path,
              {"threshold_SystemMemory", "onLowMemorySettings", "threshold_GraphicsMemory",
               "onlowGraphicsMemorySettings", "threshold_BatteryLevel", "onLowBatterySettings"});
  hw.threshold_SystemMemory = ReadInt(o, path, "threshold_SystemMemory", hw.threshold_SystemMemory);
  hw.onLowMemorySettings = ReadReaction(o, path, "onLowMemorySettings");
  hw.threshold_GraphicsMemory = ReadInt(o, path, "threshold_GraphicsMemory", hw.threshold_GraphicsMemory);
  hw.onlowGraphicsMemorySettings = ReadReaction(o, path, "onlowGraphicsMemorySettings");
  hw.threshold_BatteryLevel = ReadInt(o, path, "threshold_BatteryLevel", hw.threshold_BatteryLevel);
  hw.onLowBatterySettings = ReadReaction(o, path, "onLowBatterySettings");
  return hw;
}

template <class Device, class Os, std::size_t N, class Names>
std::vector<Device> ReadDevices(const json& root, const char* name, const std::array<Names, N>& names) {
  std::vector<Device> out;
  const json* v = Member(root, name);
  if (!v) return out;  // a missing list is an empty one
  if (!v->is_array()) throw Refused{std::string(name) + ": expected an array"};
  for (std::size_t i = 0; i < v->size(); ++i) {
    const std::string path = std::string(name) + "[" + std::to_string(i) + "]";
    const json& entry = Object((*v)[i], path);
    OnlyMembers(entry, path, {"os", "deviceHardware", "threshold_BatteryLevel"});
    Device device;
    device.os = Os::Unknown;
    if (const json* os = Member(entry, "os")) {
      if (!os->is_string()) throw Refused{path + ".os: expected a name"};
      const auto& text = os->get_ref<const std::string&>();
      bool found = false;
      for (const auto& n : names)
        if (text == n.member) {
          device.os = n.os;
          found = true;
        }
      if (!found) throw Refused{path + ".os: unknown name " + Quoted(text)};
    }
    device.deviceHardware = ReadHardware(entry, path);
    // The entry's own battery threshold is the one used.
    device.deviceHardware.threshold_BatteryLevel = ReadInt(entry, path, "threshold_BatteryLevel", 20);
    out.push_back(std::move(device));
  }
  return out;
}

DeviceSettings ReadRoot(const json& root) {
  Object(root, "document");
  OnlyMembers(root, "",
              {"platform", "androidSettings", "iosSettings", "lowEndDeviceSettings", "limitadsettings",
               "lowMemorySettings"});
  DeviceSettings s;
  if (const json* p = Member(root, "platform")) {
    if (!p->is_string()) throw Refused{"platform: expected a name"};
    const auto& text = p->get_ref<const std::string&>();
    if (text == "Android") {
      s.platform = DeviceType::Android;
    } else if (text == "Ios") {
      s.platform = DeviceType::Ios;
    } else {
      throw Refused{"platform: unknown name " + Quoted(text)};
    }
  }
  s.androidSettings = ReadDevices<AndroidDevice, AndroidOS>(root, "androidSettings", kAndroidNames);
  s.iosSettings = ReadDevices<IOSDevice, IOSOS>(root, "iosSettings", kIosNames);
  s.lowEndDeviceSettings = ReadAdsControl(root, "", "lowEndDeviceSettings");
  s.limitadsettings = ReadAdsControl(root, "", "limitadsettings");
  s.lowMemorySettings = ReadAdsControl(root, "", "lowMemorySettings");
  return s;
}

json WriteAdsControl(const AdsControl& c) {
  return json{{"banner", c.banner},
              {"adaptiveBanner", c.adaptiveBanner},
              {"native", c.native},
              {"staticAd", c.staticAd},
              {"interstitialAd", c.interstitialAd},
              {"RewardedAd", c.RewardedAd},
              {"RewardedInterstitialAd", c.RewardedInterstitialAd},
              {"appOpenAd", c.appOpenAd}};
}

json WriteHardware(const DeviceHardwareSettings& hw) {
  json o = json::object();
  auto reaction = [&o](const char* name, const std::optional<DeviceLowMemorySettings>& r) {
    if (r) o[name] = json{{"lowEndDevice", r->lowEndDevice}, {"limitAds", r->limitAds}};
  };
  o["threshold_SystemMemory"] = hw.threshold_SystemMemory;
  reaction("onLowMemorySettings", hw.onLowMemorySettings);
  o["threshold_GraphicsMemory"] = hw.threshold_GraphicsMemory;
  reaction("onlowGraphicsMemorySettings", hw.onlowGraphicsMemorySettings);
  o["threshold_BatteryLevel"] = hw.threshold_BatteryLevel;
  reaction("onLowBatterySettings", hw.onLowBatterySettings);
  return o;
}

template <class Device, class NameOf>
json WriteDevices(const std::vector<Device>& devices, NameOf nameOf) {
  json list = json::array();
  for (const Device& d : devices) {
    json entry = json::object();
    const std::string_view name = nameOf(d.os);
    if (!name.empty()) entry["os"] = std::string(name);
    entry["deviceHardware"] = WriteHardware(d.deviceHardware);
    entry["threshold_BatteryLevel"] = d.deviceHardware.threshold_BatteryLevel;
    list.push_back(std::move(entry));
  }
  return list;
}
}  // namespace

std::string_view GetAndroidOSName(const AndroidDevice& androidDevice) noexcept {
  for (const auto& n : kAndroidNames)
    if (n.os == androidDevice.os) return n.osName;
  return "";
}

std::string_view GetIOSOSName(const IOSDevice& iosDevice) noexcept {
  for (const auto& n : kIosNames)
    if (n.os == iosDevice.os) return n.osName;
  return "";
}

std::string_view AndroidOSMemberName(AndroidOS os) noexcept {
  for (const auto& n : kAndroidNames)
    if (n.os == os) return n.member;
  return "";
}

std::string_view IOSOSMemberName(IOSOS os) noexcept {
  for (const auto& n : kIosNames)
    if (n.os == os) return n.member;
  return "";
}

std::string_view DeviceTypeName(DeviceType type) noexcept {
  switch (type) {
    case DeviceType::Android: return "Android";
    case DeviceType::Ios: return "Ios";
  }
  return "";
}

DeviceSettingsReadResult ReadDeviceSettings(std::string_view text) {
  json root;
  std::string error;
  if (!ReadJson(text, root, error)) return error.starts_with("not valid JSON") ? std::string("not valid JSON") : error;
  try {
    return ReadRoot(root);
  } catch (const Refused& refused) {
    return refused.message;
  }
}

std::string WriteDeviceSettings(const DeviceSettings& settings) {
  json root = json::object();
  root["platform"] = std::string(DeviceTypeName(settings.platform));
  root["androidSettings"] = WriteDevices(settings.androidSettings, AndroidOSMemberName);
  root["iosSettings"] = WriteDevices(settings.iosSettings, IOSOSMemberName);
  if (settings.lowEndDeviceSettings) root["lowEndDeviceSettings"] = WriteAdsControl(*settings.lowEndDeviceSettings);
  if (settings.limitadsettings) root["limitadsettings"] = WriteAdsControl(*settings.limitadsettings);
  if (settings.lowMemorySettings) root["lowMemorySettings"] = WriteAdsControl(*settings.lowMemorySettings);
  return root.dump();
}

}  // namespace zorv

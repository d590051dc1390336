/*
 * Converts the device-settings document between JSON text and the DeviceSettings struct. Reading
 * descends from the root through the device lists to hardware blocks and reactions, and passes a
 * path such as androidSettings[0].deviceHardware along, so that a refusal can name the place. A
 * refusal is thrown as JsonMemberError and becomes the returned message in ReadDeviceSettings.
 * Writing follows the same structure and shares the member tables with the reader, so a change to
 * the document's shape has to be made on both sides.
 */
#include "device/device_settings.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/services/json_reader.h"

namespace zorv {

namespace {
using nlohmann::json;

// Used in both directions, so a word written from this table can be read back. Unknown is left out
// on purpose of the format: it has no spelling, and the writer then omits "os".
constexpr auto kAndroidMembers = Words<AndroidOS>({
    {"Any", AndroidOS::Any},
    {"Android_5_0", AndroidOS::Android_5_0},
    {"Android_5_1", AndroidOS::Android_5_1},
    {"Android_6_0", AndroidOS::Android_6_0},
    {"Android_7_0", AndroidOS::Android_7_0},
    {"Android_7_1", AndroidOS::Android_7_1},
    {"Android_8_0", AndroidOS::Android_8_0},
    {"Android_8_1", AndroidOS::Android_8_1},
    {"Android_9_0", AndroidOS::Android_9_0},
    {"Android_10", AndroidOS::Android_10},
    {"Android_11", AndroidOS::Android_11},
    {"Android_12", AndroidOS::Android_12},
});
// The system names the phone reports; Any matches none.
constexpr auto kAndroidOsNames = Words<AndroidOS>({
    {"Android OS 5.0", AndroidOS::Android_5_0},
    {"Android OS 5.1", AndroidOS::Android_5_1},
    {"Android OS 6.0", AndroidOS::Android_6_0},
    {"Android OS 7.0", AndroidOS::Android_7_0},
    {"Android OS 7.1", AndroidOS::Android_7_1},
    {"Android OS 8.0", AndroidOS::Android_8_0},
    {"Android OS 8.1", AndroidOS::Android_8_1},
    {"Android OS 9.0", AndroidOS::Android_9_0},
    {"Android OS 10", AndroidOS::Android_10},
    {"Android OS 11", AndroidOS::Android_11},
    {"Android OS 12", AndroidOS::Android_12},
});
constexpr auto kIosMembers = Words<IOSOS>({
    {"Any", IOSOS::Any},
    {"IOS_11", IOSOS::IOS_11},
    {"IOS_12", IOSOS::IOS_12},
    {"IOS_13", IOSOS::IOS_13},
    {"IOS_14", IOSOS::IOS_14},
    {"IOS_15", IOSOS::IOS_15},
});
// Any has no entry here either, so GetIOSOSName returns empty text for it.
constexpr auto kIosOsNames = Words<IOSOS>({
    {"iPhone OS 11", IOSOS::IOS_11},
    {"iPhone OS 12", IOSOS::IOS_12},
    {"iPhone OS 13", IOSOS::IOS_13},
    {"iPhone OS 14", IOSOS::IOS_14},
    {"iPhone OS 15", IOSOS::IOS_15},
});
constexpr auto kPlatformMembers = Words<DeviceType>({{"Android", DeviceType::Android}, {"Ios", DeviceType::Ios}});

// Returns a pointer into the parsed tree, valid while that tree lives, or null when the member is
// absent. A member whose value is JSON null counts as present and goes on to the type check.
const json* Member(const json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool ReadBool(const json& object, const std::string& path, const char* name) {
  const json* v = Member(object, name);
  // A missing switch is off, so a block has to name what it turns on: {"banner": true} allows
  // banners and no other format.
  if (!v) return false;
  return JsonBool(*v, MemberPath(path, name));
}

std::int32_t ReadInt(const json& object, const std::string& path, const char* name, std::int32_t def) {
  const json* v = Member(object, name);
  if (!v) return def;
  // The limits passed to JsonInteger are those of the target type, so a value within them survives
  // the cast unchanged.
  return static_cast<std::int32_t>(JsonInteger(*v, MemberPath(path, name), std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

std::optional<AdsControl> ReadAdsControl(const json& parent, const std::string& parentPath, const char* name) {
  const json* v = Member(parent, name);
  // Absent and empty differ: without the member there is no block at all, while {} gives a block
  // with all eight formats off.
  if (!v) return std::nullopt;
  const std::string path = MemberPath(parentPath, name);
  const json& o = JsonObject(*v, path);
  // This list, the reads below and WriteAdsControl must name the same members. A format added to
  // the writer alone would make the written document unreadable, since unknown members are
  // refused.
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

std::optional<DeviceLowMemorySettings> ReadReaction(const json& parent, const std::string& parentPath,
                                                    const char* name) {
  const json* v = Member(parent, name);
  if (!v) return std::nullopt;
  const std::string path = MemberPath(parentPath, name);
  const json& o = JsonObject(*v, path);
  OnlyMembers(o, path, {"lowEndDevice", "limitAds"});
  // Filled by position, so the order must follow the struct's declaration. Both fields are bool,
  // and a swap would compile without complaint.
  return DeviceLowMemorySettings{ReadBool(o, path, "lowEndDevice"), ReadBool(o, path, "limitAds")};
}

DeviceHardwareSettings ReadHardware(const json& entry, const std::string& entryPath) {
  DeviceHardwareSettings hw;
  const json* v = Member(entry, "deviceHardware");
  // Without the block the entry keeps the struct's defaults, 2048 and 512 megabytes, and has no
  // reactions.
  if (!v) return hw;
  const std::string path = MemberPath(entryPath, "deviceHardware");
  const json& o = JsonObject(*v, path);
  OnlyMembers(o, path,
              {"threshold_SystemMemory", "onLowMemorySettings", "threshold_GraphicsMemory",
               "onlowGraphicsMemorySettings", "threshold_BatteryLevel", "onLowBatterySettings"});
  // The field's current value is passed as the fallback, which keeps the defaults in one place,
  // the struct.
  hw.threshold_SystemMemory = ReadInt(o, path, "threshold_SystemMemory", hw.threshold_SystemMemory);
  hw.onLowMemorySettings = ReadReaction(o, path, "onLowMemorySettings");
  hw.threshold_GraphicsMemory = ReadInt(o, path, "threshold_GraphicsMemory", hw.threshold_GraphicsMemory);
  hw.onlowGraphicsMemorySettings = ReadReaction(o, path, "onlowGraphicsMemorySettings");
  // ReadDevices later replaces this value with the entry's own, but reading it here still refuses
  // a member of the wrong type.
  hw.threshold_BatteryLevel = ReadInt(o, path, "threshold_BatteryLevel", hw.threshold_BatteryLevel);
  hw.onLowBatterySettings = ReadReaction(o, path, "onLowBatterySettings");
  return hw;
}

// One reader serves both systems; the member table passed in decides which "os" words are
// accepted.
template <class Device, class Os, std::size_t N>
std::vector<Device> ReadDevices(const json& root, const char* name, const WordTable<Os, N>& members) {
  std::vector<Device> out;
  const json* v = Member(root, name);
  if (!v) return out;  // a missing list is an empty one
  JsonArray(*v, name);
  for (std::size_t i = 0; i < v->size(); ++i) {
    // The index counts from 0, so the second Android entry is reported as androidSettings[1].
    const std::string path = std::string(name) + "[" + std::to_string(i) + "]";
    const json& entry = JsonObject((*v)[i], path);
    OnlyMembers(entry, path, {"os", "deviceHardware", "threshold_BatteryLevel"});
    Device device;
    // The struct's default is Any, which would make an entry without "os" apply to all versions;
    // Unknown keeps it from matching.
    device.os = Os::Unknown;
    if (const json* os = Member(entry, "os")) device.os = JsonWord(*os, path + ".os", members);
    // Has to run before the battery threshold is set, because it overwrites the whole block. If
    // the block says 35 and the entry itself says nothing, the result is 20.
    device.deviceHardware = ReadHardware(entry, path);
    // The entry's own battery threshold is the one used.
    device.deviceHardware.threshold_BatteryLevel = ReadInt(entry, path, "threshold_BatteryLevel", 20);
    out.push_back(std::move(device));
  }
  return out;
}

DeviceSettings ReadRoot(const json& root) {
  // Text such as [] is valid JSON, so the root's type is checked before any member is looked up.
  JsonObject(root, "document");
  OnlyMembers(
      root, "",
      {"platform", "androidSettings", "iosSettings", "lowEndDeviceSettings", "limitadsettings", "lowMemorySettings"});
  DeviceSettings s;
  if (const json* p = Member(root, "platform")) s.platform = JsonWord(*p, "platform", kPlatformMembers);
  // Both lists are read whatever the platform is, so a mistake in the iOS list also refuses an
  // Android document.
  s.androidSettings = ReadDevices<AndroidDevice>(root, "androidSettings", kAndroidMembers);
  s.iosSettings = ReadDevices<IOSDevice>(root, "iosSettings", kIosMembers);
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
    // An absent reaction is left out, not written as null, because the reader takes a missing
    // member as absent but expects an object when it is there.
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
    // Unknown has no name, so "os" is omitted and the entry reads back as Unknown.
    if (!name.empty()) entry["os"] = std::string(name);
    entry["deviceHardware"] = WriteHardware(d.deviceHardware);
    // Written again beside the hardware block because the reader uses this copy; without it a
    // threshold of 35 would come back as 20.
    entry["threshold_BatteryLevel"] = d.deviceHardware.threshold_BatteryLevel;
    list.push_back(std::move(entry));
  }
  return list;
}
}  // namespace

std::string_view GetAndroidOSName(const AndroidDevice& androidDevice) noexcept {
  return kAndroidOsNames.ToWord(androidDevice.os);
}

std::string_view GetIOSOSName(const IOSDevice& iosDevice) noexcept { return kIosOsNames.ToWord(iosDevice.os); }

std::string_view AndroidOSMemberName(AndroidOS os) noexcept { return kAndroidMembers.ToWord(os); }

std::string_view IOSOSMemberName(IOSOS os) noexcept { return kIosMembers.ToWord(os); }

std::string_view DeviceTypeName(DeviceType type) noexcept { return kPlatformMembers.ToWord(type); }

DeviceSettingsReadResult ReadDeviceSettings(std::string_view text) {
  json root;
  std::string error;
  if (!ReadJson(text, root, error)) return error;
  try {
    // The struct is complete before it is returned, so an exception on the way leaves no partly
    // read settings behind.
    return ReadRoot(root);
  } catch (const JsonMemberError& refused) {
    // The text is copied because the exception object ends with this handler.
    return std::string(refused.what());
  }
}

std::string WriteDeviceSettings(const DeviceSettings& settings) {
  json root = json::object();
  root["platform"] = std::string(DeviceTypeName(settings.platform));
  root["androidSettings"] = WriteDevices(settings.androidSettings, AndroidOSMemberName);
  root["iosSettings"] = WriteDevices(settings.iosSettings, IOSOSMemberName);
  // Absent blocks are skipped, since an empty object would read back as a block with all formats
  // off.
  if (settings.lowEndDeviceSettings) root["lowEndDeviceSettings"] = WriteAdsControl(*settings.lowEndDeviceSettings);
  if (settings.limitadsettings) root["limitadsettings"] = WriteAdsControl(*settings.limitadsettings);
  if (settings.lowMemorySettings) root["lowMemorySettings"] = WriteAdsControl(*settings.lowMemorySettings);
  // Gives compact text without line breaks. The json type keeps its keys sorted, so members appear
  // alphabetically and not in the order assigned above.
  return root.dump();
}

}  // namespace zorv

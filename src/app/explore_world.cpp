/*
 * Builds the worlds of explored sessions from a table of JSON pointers, each with a short list of
 * values. Drawing a world stores only one index per table row; the document is made later by
 * writing the indexed values over the base. Rows are matched to choices and to keep masks by
 * position, so the order of the table is part of what a seed means. A row left out by the mask
 * falls back to the base without changing what the other rows drew.
 */
#include "app/explore_world.h"

namespace zorv {

namespace {

using json = nlohmann::json;

json Error(int code, const char* message, double rate) {
  return json{{"code", code}, {"message", message}, {"rate", rate}};
}
// The result is a list holding one object, not a bare object; MemberValueText recognises it by
// looking into element 0.
json Paid(std::int64_t micros, const char* currency, const char* precision) {
  return json::array({json{{"valueMicros", micros}, {"currency", currency}, {"precision", precision}}});
}
// The shape is decided by the sizes, not by the orientation text, and the inset is taken from both
// ends of the long side. Width 2400, height 1080 and inset 80 give a safe area at x 80, y 0, 2240
// wide and 1080 high; 720 by 1280 with 60 gives y 60 and height 1160.
json Screen(int width, int height, const char* orientation, int safeTop) {
  const bool portrait = height > width;
  return json{{"width", width},
              {"height", height},
              {"dpi", 320},
              {"orientation", orientation},
              {"safeArea",
               {{"x", portrait ? 0 : safeTop},
                {"y", portrait ? safeTop : 0},
                {"width", portrait ? width : width - 2 * safeTop},
                {"height", portrait ? height - 2 * safeTop : height}}}};
}

struct UnitMember {
  const char* name;
  std::vector<json> values;
  // Narrows which ad units get the row; BuildMembers tests it against the flags of Unit.
  enum class Units { All, FullScreen, Rewarded, Banners } units = Units::All;
};

// Members every ad unit draws.
std::vector<UnitMember> UnitMembers() {
  using U = UnitMember::Units;
  // A value listed twice is drawn twice as often: null fills two of the four places of showError,
  // so it comes up half the time. A null is written into the document like any other value and
  // replaces what the base had there.
  return {
      {"fill", {1.0, 1.0, 0.7, 0.3, 0.0}},
      {"loadLatency", {1.5, 0.3, 4.0, 9.0}},
      {"loadError",
       {nullptr, Error(3, "No fill", 0.3), Error(2, "Network error", 0.5), Error(0, "Internal error", 1.0)}},
      {"callbackThread", {"sandbox", "main"}},
      {"paid", {Paid(9000, "USD", "Precise"), Paid(0, "USD", "Estimated"), Paid(125000, "EUR", "PublisherProvided")}},
      {"showError", {nullptr, nullptr, Error(4, "Ad not ready", 0.3), Error(0, "Internal error", 1.0)}, U::FullScreen},
      {"rewardAfterClosed", {false, true}, U::Rewarded},
      {"duplicateCallbacks", {false, true}, U::FullScreen},
      {"rewardBeforeOpening", {false, true}, U::Rewarded},
      {"closedWithoutOpening", {false, false, false, true}, U::FullScreen},
      {"bannerOpenAfter", {nullptr, 5.0, 40.0}, U::Banners},
  };
}

struct Unit {
  const char* id;
  // Banner rows go to the units with fullScreen false; the rewarded units here are full screen
  // too, so they get both sets of rows.
  bool fullScreen, rewarded;
};
constexpr Unit kUnits[] = {
    {"zorv-static", true, false},         {"zorv-interstitial", true, false},
    {"zorv-rewarded", true, true},        {"zorv-rewarded-interstitial", true, true},
    {"zorv-app-open", true, false},       {"zorv-banner", false, false},
    {"zorv-native-banner", false, false},
};

// The remote switches a session sets at random: every boolean of the built-in remote values.
constexpr const char* kSwitches[] = {"AppOpen_Ad_Active",
                                     "FirstTime_AppOpen_Ad_Active",
                                     "Banner_Ad_Active",
                                     "BigBanner_Ad_Active",
                                     "FreeplayAd_AfterTimer_Interstitial_Ad_Active",
                                     "PauseButtonAd",
                                     "LevelCompleteAd",
                                     "RestartButtonAd",
                                     "HomeButtonAd",
                                     "NextLevelButtonAd",
                                     "LevelsButtonAd",
                                     "SettingsButtonsAd",
                                     "ExitButtonAd",
                                     "PlayButtonAd",
                                     "ModesButtonAd"};

// Repeats weight the draw here as well: "success" holds 3 of the 11 places of the remote outcome.
// In a JSON pointer ~1 stands for a slash inside a key, so the website rows reach one key
// containing slashes instead of nested objects.
std::vector<WorldMember> BuildMembers() {
  std::vector<WorldMember> m = {
      {"/network", {"wifi", "wifi", "carrier", "none"}},
      {"/websites/https:~1~1www.google.com/status", {200, 200, 503}},
      {"/websites/https:~1~1www.google.com/latency", {0.35, 4.0}},
      {"/remote/outcome",
       {"success", "success", "success", "failure-throttled", "failure-error", "failure-other", "pending", "cancelled",
        "faulted", "throws", "never"}},
      {"/remote/latency", {0.6, 0.05, 8.0}},
      {"/remote/activationLatency", {0.1, 2.0}},
      {"/remote/throttleSeconds", {3600, 0}},
      {"/installedPackages",
       {json::array(), json::array({"com.zorvgames.skyrush"}),
        json::array({"com.zorvgames.skyrush", "com.zorvgames.truckhill", "com.zorvgames.cityhero"})}},
      {"/packageQueryFails", {false, false, true}},
      {"/device/systemMemory", {4096, 2048, 1024, 512}},
      {"/device/graphicsMemory", {1024, 512, 256}},
      {"/device/battery", {0.8, 0.15, 0.03, "unknown"}},
      {"/device/os", {"Android OS 11 / API-30 (RP1A.200720.011)", "Android OS 8.1.0 / API-27 (OPM1.171011.011)"}},
      {"/screen",
       {Screen(1920, 1080, "LandscapeLeft", 0), Screen(1280, 720, "LandscapeRight", 0),
        Screen(2400, 1080, "LandscapeLeft", 80), Screen(1080, 1920, "Portrait", 0), Screen(720, 1280, "Portrait", 60)}},
      {"/ads/initLatency", {0.5, 0.1, 3.0, 12.0}},
      {"/ads/callbackThread", {"sandbox", "main"}},
      {"/ads/focusRegain", {"beforeClosed", "afterClosed"}},
      {"/ads/player",
       {json{{"action", "watch"}, {"seconds", 5}}, json{{"action", "close"}, {"seconds", 2}},
        json{{"action", "stay"}, {"seconds", 5}}, json{{"action", "watch"}, {"seconds", 30}}}},
      {"/ads/default/fill", {1.0, 0.5, 0.0}},
  };
  for (const char* name : kSwitches) m.push_back({std::string("/remote/values/") + name, {true, false}});
  // With the present table a rewarded unit adds 10 rows, another full-screen unit 8 and a banner
  // 6. A row added to UnitMembers is repeated for each matching unit, which moves the position of
  // the rows after it.
  for (const Unit& unit : kUnits) {
    for (const UnitMember& member : UnitMembers()) {
      using U = UnitMember::Units;
      if (member.units == U::FullScreen && !unit.fullScreen) continue;
      if (member.units == U::Rewarded && !unit.rewarded) continue;
      if (member.units == U::Banners && unit.fullScreen) continue;
      m.push_back({std::string("/ads/units/") + unit.id + "/" + member.name, member.values});
    }
  }
  return m;
}

}  // namespace

// Built on the first call and unchanged afterwards, so positions stay valid for the whole process
// and callers may hold the reference.
const std::vector<WorldMember>& WorldMembers() {
  static const std::vector<WorldMember> members = BuildMembers();
  return members;
}

DrawnWorld DrawWorld(const json& base, std::uint64_t seed) {
  DrawnWorld world;
  world.base = base;
  world.seed = seed;
  // Its own stream: the player's draws never shift the world's.
  ExploreRandom random(seed ^ 0x77a1d5eedULL);
  // Each row takes one number from the stream, reduced modulo its value count: a raw 10 over 4
  // values picks index 2. Adding a value to a row therefore changes that row alone, while
  // inserting a row shifts the draws of those behind it.
  for (const WorldMember& member : WorldMembers()) world.choices.push_back(random.Below(member.values.size()));
  return world;
}

json DrawnWorld::Document(const std::vector<bool>& keep) const {
  json doc = base;
  const auto& members = WorldMembers();
  for (std::size_t i = 0; i < members.size() && i < choices.size(); ++i) {
    // An empty mask keeps everything, but a mask that is merely too short drops the rows beyond
    // its end.
    if (!keep.empty() && (i >= keep.size() || !keep[i])) continue;
    // Writing through a pointer creates missing objects on the way, so the base need not have the
    // member. A plain number or string in the middle of the path would make the library throw.
    doc[json::json_pointer(members[i].path)] = members[i].values[choices[i]];
  }
  // Set whatever the mask says, so a world shrunk to no members still gives the ad network the
  // same seed.
  doc["ads"]["seed"] = seed;
  return doc;
}

json DrawnWorld::Switches(const std::vector<bool>& keep) const {
  json out = json::object();
  const json doc = Document(keep);
  // The document is const, and reading a missing key of a const object is not allowed, hence the
  // contains checks first. The pointer looks into the local document, which outlives the loop.
  const json* values = doc.contains("remote") && doc["remote"].contains("values") ? &doc["remote"]["values"] : nullptr;
  if (!values) return out;
  // Goes by type, not by the switch table: booleans that only the base has are included, and
  // numbers or strings among the remote values are left out.
  for (const auto& [key, value] : values->items())
    if (value.is_boolean()) out[key] = value;
  return out;
}

// Tells the shapes apart by a key typical of each, giving texts such as "watch 5", "1920x1080
// LandscapeLeft", "error 3 at 0.3" and "9000 USD". Values with equal text are counted as one, so a
// new value should differ in a part that is shown.
std::string MemberValueText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object() && value.contains("action"))
    return value["action"].get<std::string>() + " " + value["seconds"].dump();
  if (value.is_object() && value.contains("orientation"))
    return value["width"].dump() + "x" + value["height"].dump() + " " + value["orientation"].get<std::string>();
  if (value.is_object() && value.contains("code"))
    return "error " + value["code"].dump() + " at " + value["rate"].dump();
  // The emptiness test must come first, since element 0 is read next. A list of package names has
  // a string there, fails the key test and is printed as JSON.
  if (value.is_array() && !value.empty() && value[0].contains("valueMicros"))
    return value[0]["valueMicros"].dump() + " " + value[0]["currency"].get<std::string>();
  return value.dump();
}

}  // namespace zorv

/*
 * Turns a JSON description of the simulated surroundings into a World, writes one back as JSON,
 * and sets up the engine's services from it. Reading works on a copy: the section readers throw on
 * a bad member, and ReadWorld hands the result over only when everything was accepted.
 * InstallWorld then passes each part to the service that plays it. During a run, SetNetwork and
 * SetRemoteValue look up those installed services and change them in place.
 */
#include "platform/services/world.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/json_reader.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/world/screen.h"

namespace zorv {
namespace {
using nlohmann::json;

// Two words, "none" and "off", read as the same value.
constexpr auto kNetworks = Words<NetworkReachability>({
    {"wifi", NetworkReachability::ViaLocalNetwork},
    {"carrier", NetworkReachability::ViaCarrier},
    {"none", NetworkReachability::NotReachable},
    {"off", NetworkReachability::NotReachable},  // as the scenario command says it
});
constexpr auto kProbes = Words<bool>({{"scripted", false}, {"real", true}});
// Serves both reading and writing, so a new outcome needs its word here to be usable in a world
// file.
constexpr auto kOutcomes = Words<RemoteFetchOutcome>({
    {"success", RemoteFetchOutcome::Success},
    {"failure-throttled", RemoteFetchOutcome::FailureThrottled},
    {"failure-error", RemoteFetchOutcome::FailureError},
    {"failure-other", RemoteFetchOutcome::FailureOther},
    {"pending", RemoteFetchOutcome::Pending},
    {"cancelled", RemoteFetchOutcome::Cancelled},
    {"faulted", RemoteFetchOutcome::Faulted},
    {"throws", RemoteFetchOutcome::ThrowOnStart},
    {"never", RemoteFetchOutcome::Never},
});
// 86400 seconds a day for 365 days, 31,536,000 in all: the upper limit for every latency and
// throttle time read below.
constexpr double kMaxSeconds = 86400.0 * 365;
// Used as the upper limit for memory sizes, so their later cast to int cannot overflow.
constexpr long long kMaxInt = std::numeric_limits<int>::max();

// Starts from a fresh script, so members left out get the HttpScript defaults and not what an
// earlier world held for the same address.
HttpScript ReadWebsite(const json& v, const std::string& path) {
  JsonObject(v, path);
  OnlyMembers(v, path, {"status", "body", "error", "latency", "never"});
  HttpScript s;
  // The contains() test is needed here and in the readers below: operator[] on a const JSON object
  // is undefined for a missing key.
  if (v.contains("status"))
    s.status = static_cast<long>(JsonInteger(v["status"], MemberPath(path, "status"), 100, 599));
  if (v.contains("body")) s.body = JsonText(v["body"], MemberPath(path, "body"));
  if (v.contains("error")) s.error = JsonText(v["error"], MemberPath(path, "error"));
  if (v.contains("latency")) s.latency = JsonNumber(v["latency"], MemberPath(path, "latency"), 0, kMaxSeconds);
  if (v.contains("never")) s.never = JsonBool(v["never"], MemberPath(path, "never"));
  return s;
}

// Remote values are texts; a document given as a JSON object or a bool/number is kept as its text.
std::string RemoteValueText(const json& v, const std::string& path) {
  // Returned directly, because dump() would put quotes around it. Other kinds keep their JSON
  // spelling: true becomes "true" and 1 becomes "1", which GetBool reads as true, but 1.0 becomes
  // "1.0", which it reads as false.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) FailMember(path, "expected a value, found null");
  return v.dump();
}

// Changes only the members that are present; the rest of the script keeps its values.
void ReadRemote(const json& v, RemoteConfigScript& r) {
  const std::string path = "remote";
  JsonObject(v, path);
  OnlyMembers(v, path, {"outcome", "latency", "activationLatency", "throttleSeconds", "values"});
  if (v.contains("outcome")) r.outcome = JsonWord(v["outcome"], "remote.outcome", kOutcomes);
  if (v.contains("latency")) r.latency = JsonNumber(v["latency"], "remote.latency", 0, kMaxSeconds);
  if (v.contains("activationLatency"))
    r.activationLatency = JsonNumber(v["activationLatency"], "remote.activationLatency", 0, kMaxSeconds);
  if (v.contains("throttleSeconds"))
    r.throttleSeconds = JsonNumber(v["throttleSeconds"], "remote.throttleSeconds", 0, kMaxSeconds);
  if (v.contains("values")) {
    const json& values = JsonObject(v["values"], "remote.values");
    // The given values replace the published set and are not merged into it: if a and b were
    // published, {"b": 2} leaves only b, with the text "2".
    std::map<std::string, std::string> published;
    for (const auto& [key, value] : values.items()) {
      if (key.empty()) FailMember("remote.values", "empty key");
      published[key] = RemoteValueText(value, "remote.values." + key);
    }
    r.published = std::move(published);
  }
}

// Overwrites the profile member by member, so a document that names only the model leaves the rest
// of the device alone.
void ReadDevice(const json& v, DeviceProfile& d) {
  JsonObject(v, "device");
  OnlyMembers(v, "device",
              {"platform", "os", "model", "systemMemory", "graphicsMemory", "battery", "appVersion", "productName"});
  if (v.contains("platform")) d.platform = JsonWord(v["platform"], "device.platform", kPlatformWords);
  if (v.contains("os")) d.operatingSystem = JsonText(v["os"], "device.os");
  if (v.contains("model")) d.model = JsonText(v["model"], "device.model");
  if (v.contains("systemMemory"))
    d.systemMemory = static_cast<int>(JsonInteger(v["systemMemory"], "device.systemMemory", 0, kMaxInt));
  if (v.contains("graphicsMemory"))
    d.graphicsMemory = static_cast<int>(JsonInteger(v["graphicsMemory"], "device.graphicsMemory", 0, kMaxInt));
  if (v.contains("battery")) {
    const json& b = v["battery"];
    // An unknown level is stored as -1, outside the valid range of 0 to 1, and WorldToJson turns
    // it back into the word. Other strings are refused here with a message that names both
    // accepted forms.
    if (b.is_string() && b.get<std::string>() == "unknown")
      d.batteryLevel = -1;
    else if (b.is_string())
      FailMember("device.battery", "expected a level from 0 to 1 or \"unknown\", found " + b.dump());
    else
      d.batteryLevel = static_cast<float>(JsonNumber(b, "device.battery", 0, 1));
  }
  if (v.contains("appVersion")) d.appVersion = JsonText(v["appVersion"], "device.appVersion");
  if (v.contains("productName")) d.productName = JsonText(v["productName"], "device.productName");
}

void ReadScreen(const json& v, ScreenProfile& s) {
  JsonObject(v, "screen");
  OnlyMembers(v, "screen", {"width", "height", "dpi", "safeArea", "orientation"});
  if (v.contains("width")) s.width = static_cast<int>(JsonInteger(v["width"], "screen.width", 1, 100000));
  if (v.contains("height")) s.height = static_cast<int>(JsonInteger(v["height"], "screen.height", 1, 100000));
  if (v.contains("dpi")) s.dpi = static_cast<float>(JsonNumber(v["dpi"], "screen.dpi", 1, 10000));
  if (v.contains("orientation")) s.orientation = JsonWord(v["orientation"], "screen.orientation", kOrientationWords);
  if (v.contains("safeArea")) {
    const json& a = JsonObject(v["safeArea"], "screen.safeArea");
    OnlyMembers(a, "screen.safeArea", {"x", "y", "width", "height"});
    // A given safe area starts from the SafeArea defaults, so a member left out does not keep its
    // earlier value.
    SafeArea area;
    // Writes to the output only if the member exists, and adds its name to the path used in error
    // messages.
    auto field = [&](const char* name, float& out) {
      if (a.contains(name))
        out = static_cast<float>(JsonNumber(a[name], std::string("screen.safeArea.") + name, 0, 100000));
    };
    field("x", area.x);
    field("y", area.y);
    field("width", area.width);
    field("height", area.height);
    s.safeArea = area;
  }
  // Checked after all members and even when no safe area was given, since a smaller screen may no
  // longer hold the earlier one. On a screen 1080 wide, x 40 with width 1040 just fits, while x 41
  // is refused. An area of width 0 skips both tests.
  if (s.safeArea.width > 0 && (s.safeArea.x + s.safeArea.width > static_cast<float>(s.width) ||
                               s.safeArea.y + s.safeArea.height > static_cast<float>(s.height)))
    FailMember("screen.safeArea", "reaches outside the screen");
}

// May throw after some sections are already written, so the caller must pass a World it can
// discard.
void ReadInto(const json& doc, World& w) {
  JsonObject(doc, "world");
  OnlyMembers(
      doc, "",
      {"network", "probes", "websites", "remote", "device", "screen", "installedPackages", "packageQueryFails", "ads"});
  if (doc.contains("network")) w.network = JsonWord(doc["network"], "network", kNetworks);
  if (doc.contains("probes")) w.realProbes = JsonWord(doc["probes"], "probes", kProbes);
  if (doc.contains("websites")) {
    const json& sites = JsonObject(doc["websites"], "websites");
    // Like the remote values, the websites replace the earlier set as a whole.
    std::map<std::string, HttpScript> scripts;
    for (const auto& [url, script] : sites.items()) {
      if (url.empty()) FailMember("websites", "empty address");
      scripts[url] = ReadWebsite(script, "websites." + url);
    }
    w.websites = std::move(scripts);
  }
  if (doc.contains("remote")) ReadRemote(doc["remote"], w.remote);
  if (doc.contains("device")) ReadDevice(doc["device"], w.device);
  if (doc.contains("screen")) ReadScreen(doc["screen"], w.screen);
  if (doc.contains("installedPackages")) {
    const json& list = JsonArray(doc["installedPackages"], "installedPackages");
    // Replaces the earlier list, so an empty array removes all packages. The index in the path
    // lets an error point at the entry, such as installedPackages[2].
    std::vector<std::string> packages;
    for (std::size_t i = 0; i < list.size(); ++i)
      packages.push_back(JsonText(list[i], "installedPackages[" + std::to_string(i) + "]"));
    w.installedPackages.packages = std::move(packages);
  }
  if (doc.contains("packageQueryFails"))
    w.installedPackages.queryFails = JsonBool(doc["packageQueryFails"], "packageQueryFails");
  // Kept as raw JSON; its members are not examined here, and InstallWorld hands it to the ads
  // sandbox.
  if (doc.contains("ads")) w.ads = JsonObject(doc["ads"], "ads");
}
}  // namespace

// On failure the caller's world is untouched and the error holds one line starting with "world: ".
// On success the error text is left as it was.
bool ReadWorld(std::string_view text, World& world, std::string& error) {
  json doc;
  std::string readError;
  if (!ReadJson(text, doc, readError)) {
    error = "world: " + readError;
    return false;
  }
  World next = world;  // members the document leaves out keep their values
  try {
    // Catching std::exception also covers errors thrown by the JSON library itself.
    ReadInto(doc, next);
  } catch (const std::exception& e) {
    error = std::string("world: ") + e.what();
    return false;
  }
  world = std::move(next);
  return true;
}

// A file that cannot be opened is named in the message itself; errors from ReadWorld get the file
// name put in front, as in "file: world: reason".
bool ReadWorldFile(const std::filesystem::path& file, World& world, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "world: cannot read " + file.string();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!ReadWorld(text.str(), world, error)) {
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

// Uses the member names and word tables of the readers above, so a member added on one side needs
// its counterpart on the other.
nlohmann::json WorldToJson(const World& w) {
  json doc;
  doc["network"] = std::string(kNetworks.ToWord(w.network));
  doc["probes"] = w.realProbes ? "real" : "scripted";
  json sites = json::object();
  for (const auto& [url, s] : w.websites) {
    json site = {{"status", s.status}, {"latency", s.latency}};
    // Body, error and never are written only when set, which keeps the usual site entry down to
    // status and latency.
    if (!s.body.empty()) site["body"] = s.body;
    if (!s.error.empty()) site["error"] = s.error;
    if (s.never) site["never"] = true;
    sites[url] = site;
  }
  doc["websites"] = sites;
  // Published values are already texts here, so a number read as 2 is written back as the string
  // "2".
  doc["remote"] = {{"outcome", std::string(kOutcomes.ToWord(w.remote.outcome))},
                   {"latency", w.remote.latency},
                   {"activationLatency", w.remote.activationLatency},
                   {"throttleSeconds", w.remote.throttleSeconds},
                   {"values", json(w.remote.published)}};
  json device = {{"platform", std::string(kPlatformWords.ToWord(w.device.platform))},
                 {"os", w.device.operatingSystem},
                 {"model", w.device.model},
                 {"systemMemory", w.device.systemMemory},
                 {"graphicsMemory", w.device.graphicsMemory},
                 {"appVersion", w.device.appVersion},
                 {"productName", w.device.productName}};
  // Writing the stored negative number would produce a document that ReadDevice refuses.
  if (w.device.batteryLevel < 0)
    device["battery"] = "unknown";
  else
    device["battery"] = w.device.batteryLevel;
  doc["device"] = device;
  doc["screen"] = {{"width", w.screen.width},
                   {"height", w.screen.height},
                   {"dpi", w.screen.dpi},
                   {"orientation", std::string(kOrientationWords.ToWord(w.screen.orientation))},
                   {"safeArea",
                    {{"x", w.screen.safeArea.x},
                     {"y", w.screen.safeArea.y},
                     {"width", w.screen.safeArea.width},
                     {"height", w.screen.safeArea.height}}}};
  doc["installedPackages"] = w.installedPackages.packages;
  doc["packageQueryFails"] = w.installedPackages.queryFails;
  doc["ads"] = w.ads;
  return doc;
}

// An empty save folder must give an empty path, which RemoteConfig takes as "keep nothing".
// Joining it with the name would give a relative path and put the file in the working directory.
std::filesystem::path RemoteConfigFile(const std::filesystem::path& saveFolder) {
  return saveFolder.empty() ? std::filesystem::path() : saveFolder / "remote_config.json";
}

// Needs a clock and log in the engine, which the scripted HTTP client and the remote configuration
// are built on.
void InstallWorld(Engine& engine, const World& world, const ServiceFolders& folders) {
  ServiceRegistry& services = engine.services();
  // The registry gets its own copy, in which SetNetwork later finds the network kind the world
  // began with.
  services.Set<World>(std::make_unique<World>(world));
  if (world.realProbes) {
    services.Set<HttpClient>(std::make_unique<CurlHttpClient>());
  } else {
    auto scripted = std::make_unique<ScriptedHttpClient>(engine.clock());
    for (const auto& [url, script] : world.websites) scripted->Script(url, script);
    services.Set<HttpClient>(std::move(scripted));
  }
  // Find() is used without a null check because both branches above have just set a client.
  services.Find<HttpClient>()->SetNetworkDown(world.network == NetworkReachability::NotReachable);
  services.GetOrCreate<MainThreadQueue>();
  AdsSdkSandbox::Install(engine, world.ads);
  // The constructor already loads the values saved by an earlier run. The world's own values are
  // only published by SetScript, and become active after a fetch and an activation.
  auto& remote = services.Emplace<RemoteConfig>(engine.clock(), engine.log(), RemoteConfigFile(folders.saveFolder));
  remote.SetScript(world.remote);
  remote.SetNetworkDown(world.network == NetworkReachability::NotReachable);
  services.GetOrCreate<AppAnalyticsService>();
  services.GetOrCreate<EngineAnalyticsService>();
  services.Emplace<DeviceInfo>(world.device, world.screen, world.installedPackages, world.network);
  Screen::SetSize(world.screen.width, world.screen.height);
  // A screen of 320 dpi gets density 2, and one of 480 dpi gets 3.
  Screen::SetDensity(world.screen.dpi / 160.0f);  // density 1 is 160 dots per inch
}

// Switching on restores the kind of connection the world was installed with: "carrier" comes back
// as carrier. If that world was offline, or none is installed, the local network is used. Services
// that are not installed are skipped.
void SetNetwork(Engine& engine, bool on) {
  ServiceRegistry& services = engine.services();
  NetworkReachability reachable = NetworkReachability::ViaLocalNetwork;
  if (const World* w = services.Find<World>(); w && w->network != NetworkReachability::NotReachable)
    reachable = w->network;
  // The device information, HTTP client and remote configuration each hold their own network
  // state, so all three must be told or they would disagree.
  if (auto* device = services.Find<DeviceInfo>())
    device->SetReachability(on ? reachable : NetworkReachability::NotReachable);
  if (auto* http = services.Find<HttpClient>()) http->SetNetworkDown(!on);
  if (auto* remote = services.Find<RemoteConfig>()) remote->SetNetworkDown(!on);
}

// The value can be read at once, without a fetch, and is saved for later runs. Without a
// RemoteConfig service the call does nothing.
void SetRemoteValue(Engine& engine, std::string key, std::string value) {
  if (auto* remote = engine.services().Find<RemoteConfig>()) remote->SetActiveValue(std::move(key), std::move(value));
}

}  // namespace zorv

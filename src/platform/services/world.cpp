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

// Thrown inside the reader only; ReadWorld turns it into the error text.
struct WorldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw WorldError(path + ": " + what); }

std::string TypeName(const json& v) { return v.type_name(); }

const json& Object(const json& v, const std::string& path) {
  if (!v.is_object()) Fail(path, "expected an object, found " + TypeName(v));
  return v;
}

// Every member must be one of `known`.
void OnlyMembers(const json& v, const std::string& path, std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : v.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || k == key;
    if (!found) Fail(path.empty() ? key : std::string(path).append(".").append(key), "unknown member");
  }
}

std::string Join(const std::string& path, std::string_view member) {
  return path.empty() ? std::string(member) : path + "." + std::string(member);
}

std::string Text(const json& v, const std::string& path) {
  if (!v.is_string()) Fail(path, "expected a string, found " + TypeName(v));
  return v.get<std::string>();
}

bool Bool(const json& v, const std::string& path) {
  if (!v.is_boolean()) Fail(path, "expected true or false, found " + TypeName(v));
  return v.get<bool>();
}

double Number(const json& v, const std::string& path, double lo, double hi) {
  if (!v.is_number()) Fail(path, "expected a number, found " + TypeName(v));
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) {
    std::ostringstream os;
    os << "expected a number from " << lo << " to " << hi << ", found " << v.dump();
    Fail(path, os.str());
  }
  return d;
}

long long Integer(const json& v, const std::string& path, long long lo, long long hi) {
  if (!v.is_number_integer()) Fail(path, "expected an integer, found " + (v.is_number() ? v.dump() : TypeName(v)));
  // Unsigned values above the signed range read as out of range, not wrapped.
  if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
    Fail(path, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " + v.dump());
  const long long n = v.get<long long>();
  if (n < lo || n > hi)
    Fail(path, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " + v.dump());
  return n;
}

template <class E, std::size_t N>
E Choice(const json& v, const std::string& path, const std::pair<std::string_view, E> (&names)[N]) {
  const std::string text = Text(v, path);
  for (const auto& [name, value] : names)
    if (name == text) return value;
  std::string list;
  for (const auto& [name, value] : names) list += (list.empty() ? "" : ", ") + std::string(name);
  Fail(path, "unknown value \"" + text + "\" (one of " + list + ")");
}

constexpr std::pair<std::string_view, NetworkReachability> kNetworks[] = {
    {"wifi", NetworkReachability::ViaLocalNetwork},
    {"carrier", NetworkReachability::ViaCarrier},
    {"none", NetworkReachability::NotReachable},
    {"off", NetworkReachability::NotReachable},  // as the scenario command says it
};
constexpr std::pair<std::string_view, bool> kProbes[] = {{"scripted", false}, {"real", true}};
constexpr std::pair<std::string_view, RemoteFetchOutcome> kOutcomes[] = {
    {"success", RemoteFetchOutcome::Success},
    {"failure-throttled", RemoteFetchOutcome::FailureThrottled},
    {"failure-error", RemoteFetchOutcome::FailureError},
    {"failure-other", RemoteFetchOutcome::FailureOther},
    {"pending", RemoteFetchOutcome::Pending},
    {"cancelled", RemoteFetchOutcome::Cancelled},
    {"faulted", RemoteFetchOutcome::Faulted},
    {"throws", RemoteFetchOutcome::ThrowOnStart},
    {"never", RemoteFetchOutcome::Never},
};
constexpr std::pair<std::string_view, DevicePlatform> kPlatforms[] = {
    {"Android", DevicePlatform::Android}, {"Ios", DevicePlatform::Ios}, {"Desktop", DevicePlatform::Desktop}};
constexpr std::pair<std::string_view, ScreenOrientation> kOrientations[] = {
    {"Portrait", ScreenOrientation::Portrait},
    {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
    {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
    {"LandscapeRight", ScreenOrientation::LandscapeRight},
};

template <class E, std::size_t N>
std::string NameOf(E value, const std::pair<std::string_view, E> (&names)[N]) {
  for (const auto& [name, v] : names)
    if (v == value) return std::string(name);
  return std::string(names[0].first);
}

constexpr double kMaxSeconds = 86400.0 * 365;
constexpr long long kMaxInt = std::numeric_limits<int>::max();

HttpScript ReadWebsite(const json& v, const std::string& path) {
  Object(v, path);
  OnlyMembers(v, path, {"status", "body", "error", "latency", "never"});
  HttpScript s;
  if (v.contains("status")) s.status = static_cast<long>(Integer(v["status"], Join(path, "status"), 100, 599));
  if (v.contains("body")) s.body = Text(v["body"], Join(path, "body"));
  if (v.contains("error")) s.error = Text(v["error"], Join(path, "error"));
  if (v.contains("latency")) s.latency = Number(v["latency"], Join(path, "latency"), 0, kMaxSeconds);
  if (v.contains("never")) s.never = Bool(v["never"], Join(path, "never"));
  return s;
}

// Remote values are texts; a document given as a JSON object or a bool/number is kept as its text.
std::string RemoteValueText(const json& v, const std::string& path) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) Fail(path, "expected a value, found null");
  return v.dump();
}

void ReadRemote(const json& v, RemoteConfigScript& r) {
  const std::string path = "remote";
  Object(v, path);
  OnlyMembers(v, path, {"outcome", "latency", "activationLatency", "throttleSeconds", "values"});
  if (v.contains("outcome")) r.outcome = Choice(v["outcome"], "remote.outcome", kOutcomes);
  if (v.contains("latency")) r.latency = Number(v["latency"], "remote.latency", 0, kMaxSeconds);
  if (v.contains("activationLatency"))
    r.activationLatency = Number(v["activationLatency"], "remote.activationLatency", 0, kMaxSeconds);
  if (v.contains("throttleSeconds"))
    r.throttleSeconds = Number(v["throttleSeconds"], "remote.throttleSeconds", 0, kMaxSeconds);
  if (v.contains("values")) {
    const json& values = Object(v["values"], "remote.values");
    std::map<std::string, std::string> published;
    for (const auto& [key, value] : values.items()) {
      if (key.empty()) Fail("remote.values", "empty key");
      published[key] = RemoteValueText(value, "remote.values." + key);
    }
    r.published = std::move(published);
  }
}

void ReadDevice(const json& v, DeviceProfile& d) {
  Object(v, "device");
  OnlyMembers(v, "device", {"platform", "os", "model", "systemMemory", "graphicsMemory", "battery", "appVersion", "productName"});
  if (v.contains("platform")) d.platform = Choice(v["platform"], "device.platform", kPlatforms);
  if (v.contains("os")) d.operatingSystem = Text(v["os"], "device.os");
  if (v.contains("model")) d.model = Text(v["model"], "device.model");
  if (v.contains("systemMemory")) d.systemMemory = static_cast<int>(Integer(v["systemMemory"], "device.systemMemory", 0, kMaxInt));
  if (v.contains("graphicsMemory"))
    d.graphicsMemory = static_cast<int>(Integer(v["graphicsMemory"], "device.graphicsMemory", 0, kMaxInt));
  if (v.contains("battery")) {
    const json& b = v["battery"];
    if (b.is_string() && b.get<std::string>() == "unknown") d.batteryLevel = -1;
    else if (b.is_string()) Fail("device.battery", "expected a level from 0 to 1 or \"unknown\", found " + b.dump());
    else d.batteryLevel = static_cast<float>(Number(b, "device.battery", 0, 1));
  }
  if (v.contains("appVersion")) d.appVersion = Text(v["appVersion"], "device.appVersion");
  if (v.contains("productName")) d.productName = Text(v["productName"], "device.productName");
}

void ReadScreen(const json& v, ScreenProfile& s) {
  Object(v, "screen");
  OnlyMembers(v, "screen", {"width", "height", "dpi", "safeArea", "orientation"});
  if (v.contains("width")) s.width = static_cast<int>(Integer(v["width"], "screen.width", 1, 100000));
  if (v.contains("height")) s.height = static_cast<int>(Integer(v["height"], "screen.height", 1, 100000));
  if (v.contains("dpi")) s.dpi = static_cast<float>(Number(v["dpi"], "screen.dpi", 1, 10000));
  if (v.contains("orientation")) s.orientation = Choice(v["orientation"], "screen.orientation", kOrientations);
  if (v.contains("safeArea")) {
    const json& a = Object(v["safeArea"], "screen.safeArea");
    OnlyMembers(a, "screen.safeArea", {"x", "y", "width", "height"});
    SafeArea area;
    auto field = [&](const char* name, float& out) {
      if (a.contains(name)) out = static_cast<float>(Number(a[name], std::string("screen.safeArea.") + name, 0, 100000));
    };
    field("x", area.x);
    field("y", area.y);
    field("width", area.width);
    field("height", area.height);
    s.safeArea = area;
  }
  if (s.safeArea.width > 0 && (s.safeArea.x + s.safeArea.width > static_cast<float>(s.width) ||
                               s.safeArea.y + s.safeArea.height > static_cast<float>(s.height)))
    Fail("screen.safeArea", "reaches outside the screen");
}

void ReadInto(const json& doc, World& w) {
  Object(doc, "world");
  OnlyMembers(doc, "", {"network", "probes", "websites", "remote", "device", "screen", "installedPackages",
                        "packageQueryFails", "ads"});
  if (doc.contains("network")) w.network = Choice(doc["network"], "network", kNetworks);
  if (doc.contains("probes")) w.realProbes = Choice(doc["probes"], "probes", kProbes);
  if (doc.contains("websites")) {
    const json& sites = Object(doc["websites"], "websites");
    std::map<std::string, HttpScript> scripts;
    for (const auto& [url, script] : sites.items()) {
      if (url.empty()) Fail("websites", "empty address");
      scripts[url] = ReadWebsite(script, "websites." + url);
    }
    w.websites = std::move(scripts);
  }
  if (doc.contains("remote")) ReadRemote(doc["remote"], w.remote);
  if (doc.contains("device")) ReadDevice(doc["device"], w.device);
  if (doc.contains("screen")) ReadScreen(doc["screen"], w.screen);
  if (doc.contains("installedPackages")) {
    const json& list = doc["installedPackages"];
    if (!list.is_array()) Fail("installedPackages", "expected an array, found " + TypeName(list));
    std::vector<std::string> packages;
    for (std::size_t i = 0; i < list.size(); ++i)
      packages.push_back(Text(list[i], "installedPackages[" + std::to_string(i) + "]"));
    w.installedPackages.packages = std::move(packages);
  }
  if (doc.contains("packageQueryFails")) w.installedPackages.queryFails = Bool(doc["packageQueryFails"], "packageQueryFails");
  if (doc.contains("ads")) w.ads = Object(doc["ads"], "ads");
}
}  // namespace

bool ReadWorld(std::string_view text, World& world, std::string& error) {
  json doc;
  std::string readError;
  if (!ReadJson(text, doc, readError)) {
    error = "world: " + readError;
    return false;
  }
  World next = world;  // members the document leaves out keep their values
  try {
    ReadInto(doc, next);
  } catch (const WorldError& e) {
    error = std::string("world: ") + e.what();
    return false;
  } catch (const std::exception& e) {
    error = std::string("world: ") + e.what();
    return false;
  }
  world = std::move(next);
  return true;
}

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

nlohmann::json WorldToJson(const World& w) {
  json doc;
  doc["network"] = NameOf(w.network, kNetworks);
  doc["probes"] = w.realProbes ? "real" : "scripted";
  json sites = json::object();
  for (const auto& [url, s] : w.websites) {
    json site = {{"status", s.status}, {"latency", s.latency}};
    if (!s.body.empty()) site["body"] = s.body;
    if (!s.error.empty()) site["error"] = s.error;
    if (s.never) site["never"] = true;
    sites[url] = site;
  }
  doc["websites"] = sites;
  doc["remote"] = {{"outcome", NameOf(w.remote.outcome, kOutcomes)},
                   {"latency", w.remote.latency},
                   {"activationLatency", w.remote.activationLatency},
                   {"throttleSeconds", w.remote.throttleSeconds},
                   {"values", json(w.remote.published)}};
  json device = {{"platform", NameOf(w.device.platform, kPlatforms)},
                 {"os", w.device.operatingSystem},
                 {"model", w.device.model},
                 {"systemMemory", w.device.systemMemory},
                 {"graphicsMemory", w.device.graphicsMemory},
                 {"appVersion", w.device.appVersion},
                 {"productName", w.device.productName}};
  if (w.device.batteryLevel < 0) device["battery"] = "unknown";
  else device["battery"] = w.device.batteryLevel;
  doc["device"] = device;
  doc["screen"] = {{"width", w.screen.width},
                   {"height", w.screen.height},
                   {"dpi", w.screen.dpi},
                   {"orientation", NameOf(w.screen.orientation, kOrientations)},
                   {"safeArea",
                    {{"x", w.screen.safeArea.x}, {"y", w.screen.safeArea.y}, {"width", w.screen.safeArea.width},
                     {"height", w.screen.safeArea.height}}}};
  doc["installedPackages"] = w.installedPackages.packages;
  doc["packageQueryFails"] = w.installedPackages.queryFails;
  doc["ads"] = w.ads;
  return doc;
}

std::filesystem::path RemoteConfigFile(const std::filesystem::path& saveFolder) {
  return saveFolder.empty() ? std::filesystem::path() : saveFolder / "remote_config.json";
}

void InstallWorld(Engine& engine, const World& world, const ServiceFolders& folders) {
  ServiceRegistry& services = engine.services();
  services.Set<World>(std::make_unique<World>(world));
  if (world.realProbes) {
    services.Set<HttpClient>(std::make_unique<CurlHttpClient>());
  } else {
    auto scripted = std::make_unique<ScriptedHttpClient>(engine.clock());
    for (const auto& [url, script] : world.websites) scripted->Script(url, script);
    services.Set<HttpClient>(std::move(scripted));
  }
  services.Find<HttpClient>()->SetNetworkDown(world.network == NetworkReachability::NotReachable);
  services.GetOrCreate<MainThreadQueue>();
  AdsSdkSandbox::Install(engine, world.ads);
  auto& remote = services.Emplace<RemoteConfig>(engine.clock(), engine.log(), RemoteConfigFile(folders.saveFolder));
  remote.SetScript(world.remote);
  remote.SetNetworkDown(world.network == NetworkReachability::NotReachable);
  services.GetOrCreate<AppAnalyticsService>();
  services.GetOrCreate<EngineAnalyticsService>();
  services.Emplace<DeviceInfo>(world.device, world.screen, world.installedPackages, world.network);
  Screen::SetSize(world.screen.width, world.screen.height);
  Screen::SetDensity(world.screen.dpi / 160.0f);  // density 1 is 160 dots per inch
}

void SetNetwork(Engine& engine, bool on) {
  ServiceRegistry& services = engine.services();
  NetworkReachability reachable = NetworkReachability::ViaLocalNetwork;
  if (const World* w = services.Find<World>(); w && w->network != NetworkReachability::NotReachable) reachable = w->network;
  if (auto* device = services.Find<DeviceInfo>()) device->SetReachability(on ? reachable : NetworkReachability::NotReachable);
  if (auto* http = services.Find<HttpClient>()) http->SetNetworkDown(!on);
  if (auto* remote = services.Find<RemoteConfig>()) remote->SetNetworkDown(!on);
}

void SetRemoteValue(Engine& engine, std::string key, std::string value) {
  if (auto* remote = engine.services().Find<RemoteConfig>()) remote->SetActiveValue(std::move(key), std::move(value));
}

}  // namespace zorv

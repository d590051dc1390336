#include "platform/services/ads_sdk_config.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace zorv {

namespace {

using nlohmann::json;

// Carries the member path and the complaint out of the nested readers; never leaves this file.
struct BadMember {
  std::string text;
};

// "path.name": a member's place, built in one string (readers call it once per member).
std::string Member(const std::string& path, std::string_view name) {
  std::string at = path;
  at += '.';
  at += name;
  return at;
}

[[noreturn]] void Fail(const std::string& path, std::string_view what) { throw BadMember{path + ": " + std::string(what)}; }

void OnlyKeys(const json& object, const std::string& path, std::initializer_list<std::string_view> keys) {
  if (!object.is_object()) Fail(path, "an object expected");
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (std::string_view k : keys) known = known || key == k;
    if (!known) Fail(Member(path, key), "unknown member");
  }
}

double Number(const json& v, const std::string& path, double min, double max, std::string_view what) {
  if (!v.is_number()) Fail(path, what);
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < min || d > max) Fail(path, what);
  return d;
}

double Seconds(const json& v, const std::string& path) {
  return Number(v, path, 0, 24 * 3600, "seconds from 0 to 86400 expected");
}

double Chance(const json& v, const std::string& path) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return Number(v, path, 0, 1, "a number from 0 to 1 expected");
}

std::string Text(const json& v, const std::string& path) {
  if (!v.is_string()) Fail(path, "a text expected");
  return v.get<std::string>();
}

bool Flag(const json& v, const std::string& path) {
  if (!v.is_boolean()) Fail(path, "true or false expected");
  return v.get<bool>();
}

AdCallbackThread Thread(const json& v, const std::string& path) {
  const std::string name = v.is_string() ? v.get<std::string>() : std::string();
  if (name == "main") return AdCallbackThread::Main;
  if (name == "sandbox") return AdCallbackThread::Sandbox;
  Fail(path, "\"main\" or \"sandbox\" expected");
}

AdPlayerPolicy Player(const json& v, const std::string& path, AdPlayerPolicy policy) {
  OnlyKeys(v, path, {"action", "seconds"});
  if (v.contains("action")) {
    const std::string name = v["action"].is_string() ? v["action"].get<std::string>() : std::string();
    if (name == "watch") policy.action = AdPlayerAction::Watch;
    else if (name == "close") policy.action = AdPlayerAction::Close;
    else if (name == "stay") policy.action = AdPlayerAction::Stay;
    else Fail(path + ".action", "\"watch\", \"close\" or \"stay\" expected");
  }
  if (v.contains("seconds")) policy.seconds = Seconds(v["seconds"], path + ".seconds");
  return policy;
}

ScriptedAdError Error(const json& v, const std::string& path) {
  OnlyKeys(v, path, {"code", "message", "rate"});
  ScriptedAdError e;
  if (v.contains("code")) {
    if (!v["code"].is_number_integer()) Fail(path + ".code", "a whole number expected");
    const auto code = v["code"].get<std::int64_t>();
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) Fail(path + ".code", "out of range");
    e.error.code = static_cast<int>(code);
  }
  if (v.contains("message")) e.error.message = Text(v["message"], path + ".message");
  if (v.contains("rate")) e.rate = Chance(v["rate"], path + ".rate");
  return e;
}

AdValue Paid(const json& v, const std::string& path) {
  OnlyKeys(v, path, {"valueMicros", "currency", "precision"});
  AdValue value;
  if (!v.contains("valueMicros") || !v["valueMicros"].is_number_integer()) Fail(path + ".valueMicros", "a whole number expected");
  value.valueMicros = v["valueMicros"].get<std::int64_t>();
  if (value.valueMicros < 0) Fail(path + ".valueMicros", "not negative expected");
  value.currencyCode = v.contains("currency") ? Text(v["currency"], path + ".currency") : "USD";
  if (v.contains("precision")) {
    const std::string name = Text(v["precision"], path + ".precision");
    auto precision = AdValuePrecisionFromName(name);
    if (!precision) Fail(path + ".precision", "\"Unknown\", \"Estimated\", \"PublisherProvided\" or \"Precise\" expected");
    value.precision = *precision;
  } else {
    value.precision = AdValuePrecision::Precise;
  }
  return value;
}

AdUnitConfig Unit(const json& v, const std::string& path, AdUnitConfig unit) {
  OnlyKeys(v, path,
           {"fill", "loadLatency", "loadError", "showError", "paid", "adapter", "callbackThread", "player", "reward",
            "rewardAfterClosed", "rewardBeforeOpening", "closedWithoutOpening", "duplicateCallbacks",
            "bannerOpenAfter"});
  if (v.contains("fill")) unit.fill = Chance(v["fill"], path + ".fill");
  if (v.contains("loadLatency")) unit.loadLatency = Seconds(v["loadLatency"], path + ".loadLatency");
  if (v.contains("loadError")) {
    if (v["loadError"].is_null()) unit.loadError.reset();
    else unit.loadError = Error(v["loadError"], path + ".loadError");
  }
  if (v.contains("showError")) {
    if (v["showError"].is_null()) unit.showError.reset();
    else unit.showError = Error(v["showError"], path + ".showError");
  }
  if (v.contains("paid")) {
    const json& paid = v["paid"];
    unit.paid.clear();
    if (paid.is_array()) {
      for (std::size_t i = 0; i < paid.size(); ++i) unit.paid.push_back(Paid(paid[i], path + ".paid[" + std::to_string(i) + "]"));
    } else if (!paid.is_null()) {
      unit.paid.push_back(Paid(paid, path + ".paid"));
    }
  }
  if (v.contains("adapter")) unit.adapterClassName = Text(v["adapter"], path + ".adapter");
  if (v.contains("callbackThread")) unit.callbackThread = Thread(v["callbackThread"], path + ".callbackThread");
  if (v.contains("player")) unit.player = Player(v["player"], path + ".player", unit.player);
  if (v.contains("reward")) {
    const json& r = v["reward"];
    OnlyKeys(r, path + ".reward", {"type", "amount"});
    if (r.contains("type")) unit.reward.type = Text(r["type"], path + ".reward.type");
    if (r.contains("amount")) unit.reward.amount = Number(r["amount"], path + ".reward.amount", 0, 1e9, "a number from 0 expected");
  }
  if (v.contains("rewardAfterClosed")) unit.rewardAfterClosed = Flag(v["rewardAfterClosed"], path + ".rewardAfterClosed");
  if (v.contains("rewardBeforeOpening"))
    unit.rewardBeforeOpening = Flag(v["rewardBeforeOpening"], path + ".rewardBeforeOpening");
  if (v.contains("closedWithoutOpening"))
    unit.closedWithoutOpening = Flag(v["closedWithoutOpening"], path + ".closedWithoutOpening");
  if (v.contains("duplicateCallbacks"))
    unit.duplicateCallbacks = Flag(v["duplicateCallbacks"], path + ".duplicateCallbacks");
  if (v.contains("bannerOpenAfter")) {
    if (v["bannerOpenAfter"].is_null()) unit.bannerOpenAfter.reset();
    else unit.bannerOpenAfter = Seconds(v["bannerOpenAfter"], path + ".bannerOpenAfter");
  }
  return unit;
}

AdsNetworkConfig Network(const json& v) {
  const std::string path = "ads";
  OnlyKeys(v, path, {"seed", "initLatency", "callbackThread", "focusRegain", "adapters", "player", "default", "units"});
  AdsNetworkConfig config;
  if (v.contains("seed")) {
    if (!v["seed"].is_number_unsigned()) Fail(path + ".seed", "a whole number from 0 expected");
    config.seed = v["seed"].get<std::uint64_t>();
  }
  if (v.contains("initLatency")) config.initLatency = Seconds(v["initLatency"], path + ".initLatency");
  if (v.contains("callbackThread")) config.callbackThread = Thread(v["callbackThread"], path + ".callbackThread");
  if (v.contains("focusRegain")) {
    const std::string name = v["focusRegain"].is_string() ? v["focusRegain"].get<std::string>() : std::string();
    if (name == "beforeClosed") config.focusRegain = AdFocusRegain::BeforeClosed;
    else if (name == "afterClosed") config.focusRegain = AdFocusRegain::AfterClosed;
    else Fail(path + ".focusRegain", "\"beforeClosed\" or \"afterClosed\" expected");
  }
  if (v.contains("adapters")) {
    const json& adapters = v["adapters"];
    if (!adapters.is_object()) Fail(path + ".adapters", "an object expected");
    config.adapters.clear();
    for (const auto& [name, a] : adapters.items()) {
      const std::string at = Member(path + ".adapters", name);
      OnlyKeys(a, at, {"ready", "description", "latency"});
      AdapterStatus status;
      status.ready = a.contains("ready") ? Flag(a["ready"], at + ".ready") : true;
      status.description = a.contains("description") ? Text(a["description"], at + ".description")
                                                      : std::string(status.ready ? "Ready" : "Not ready");
      if (a.contains("latency")) status.latencySeconds = Seconds(a["latency"], at + ".latency");
      config.adapters.emplace(name, std::move(status));
    }
  }
  config.defaultUnit.callbackThread = config.callbackThread;
  if (v.contains("player")) config.defaultUnit.player = Player(v["player"], path + ".player", config.defaultUnit.player);
  if (v.contains("default")) config.defaultUnit = Unit(v["default"], path + ".default", config.defaultUnit);
  if (v.contains("units")) {
    const json& units = v["units"];
    if (!units.is_object()) Fail(path + ".units", "an object expected");
    for (const auto& [id, u] : units.items()) {
      if (id.empty()) Fail(path + ".units", "an empty unit id");
      config.units.emplace(id, Unit(u, Member(path + ".units", id), config.defaultUnit));
    }
  }
  return config;
}

}  // namespace

const AdUnitConfig& AdsNetworkConfig::Unit(std::string_view unitId) const {
  auto it = units.find(std::string(unitId));
  return it != units.end() ? it->second : defaultUnit;
}

bool ReadAdsNetwork(const nlohmann::json& ads, AdsNetworkConfig& config, std::string& error) {
  try {
    AdsNetworkConfig read = ads.is_null() ? AdsNetworkConfig{} : Network(ads);
    config = std::move(read);
    return true;
  } catch (const BadMember& bad) {
    error = bad.text;
  } catch (const std::exception& e) {
    error = std::string("ads: ") + e.what();
  }
  return false;
}

std::string_view AdCallbackThreadName(AdCallbackThread thread) noexcept {
  return thread == AdCallbackThread::Main ? "main" : "sandbox";
}

std::string_view AdPlayerActionName(AdPlayerAction action) noexcept {
  switch (action) {
    case AdPlayerAction::Watch: return "watch";
    case AdPlayerAction::Close: return "close";
    case AdPlayerAction::Stay: return "stay";
  }
  return "watch";
}

}  // namespace zorv

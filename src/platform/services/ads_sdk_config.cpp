/*
 * Turns the "ads" JSON into an AdsNetworkConfig, working down from the network object to units,
 * errors, payments and player policies. Each helper receives the path of the value it reads, so a
 * failure can name the member. Inheritance works by copying: network settings go into the default
 * unit, and the finished default is the starting value of each listed unit, which fixes the order
 * of the steps in Network. Failures travel as exceptions up to ReadAdsNetwork, which turns them
 * into a false result and a text.
 */
#include "platform/services/ads_sdk_config.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "platform/services/json_reader.h"

namespace zorv {

namespace {

using nlohmann::json;

// The thread and action tables also serve the name functions at the end, so the words accepted
// here are the words written there.
constexpr auto kThreadWords =
    Words<AdCallbackThread>({{"main", AdCallbackThread::Main}, {"sandbox", AdCallbackThread::Sandbox}});
constexpr auto kActionWords = Words<AdPlayerAction>(
    {{"watch", AdPlayerAction::Watch}, {"close", AdPlayerAction::Close}, {"stay", AdPlayerAction::Stay}});
constexpr auto kFocusWords =
    Words<AdFocusRegain>({{"beforeClosed", AdFocusRegain::BeforeClosed}, {"afterClosed", AdFocusRegain::AfterClosed}});

void OnlyKeys(const json& object, const std::string& path, std::initializer_list<std::string_view> keys) {
  OnlyMembers(JsonObject(object, path), path, keys);
}

// Caps a duration at one day, 86400 seconds; negative values are out of range.
double Seconds(const json& v, const std::string& path) { return JsonNumber(v, path, 0, 24 * 3600); }

double Chance(const json& v, const std::string& path) {
  // A JSON boolean is not a number, so it is handled first: true becomes 1 and false becomes 0.
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return JsonNumber(v, path, 0, 1);
}

// `policy` arrives as a copy of the inherited one and only the members present replace its values:
// {"seconds": 2} over watch for 5 seconds gives watch for 2.
AdPlayerPolicy Player(const json& v, const std::string& path, AdPlayerPolicy policy) {
  OnlyKeys(v, path, {"action", "seconds"});
  if (v.contains("action")) policy.action = JsonWord(v["action"], path + ".action", kActionWords);
  if (v.contains("seconds")) policy.seconds = Seconds(v["seconds"], path + ".seconds");
  return policy;
}

// Starts from a fresh error instead of an inherited one. A unit that gives only "rate" gets code 0
// and an empty message, whatever the default unit's error says; without "rate" the chance is 1.
ScriptedAdError Error(const json& v, const std::string& path) {
  OnlyKeys(v, path, {"code", "message", "rate"});
  ScriptedAdError e;
  if (v.contains("code"))
    e.error.code = static_cast<int>(
        JsonInteger(v["code"], path + ".code", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  if (v.contains("message")) e.error.message = JsonText(v["message"], path + ".message");
  if (v.contains("rate")) e.rate = Chance(v["rate"], path + ".rate");
  return e;
}

AdValue Paid(const json& v, const std::string& path) {
  OnlyKeys(v, path, {"valueMicros", "currency", "precision"});
  AdValue value;
  // The amount is the one required member. It has to be checked before the lookup, because
  // operator[] on a const json needs the key to exist.
  if (!v.contains("valueMicros")) FailMember(path + ".valueMicros", "missing");
  value.valueMicros = JsonInteger(v["valueMicros"], path + ".valueMicros", 0, std::numeric_limits<std::int64_t>::max());
  value.currencyCode = v.contains("currency") ? JsonText(v["currency"], path + ".currency") : "USD";
  if (v.contains("precision")) {
    value.precision = JsonWord(v["precision"], path + ".precision", kPrecisionWords);
  } else {
    // Differs from the struct's own default of Unknown: a scripted payment counts as exact unless
    // it says otherwise.
    value.precision = AdValuePrecision::Precise;
  }
  return value;
}

// `unit` is a copy of the settings to inherit, and members left out keep its values.
AdUnitConfig Unit(const json& v, const std::string& path, AdUnitConfig unit) {
  OnlyKeys(
      v, path,
      {"fill", "loadLatency", "loadError", "showError", "paid", "adapter", "callbackThread", "player", "reward",
       "rewardAfterClosed", "rewardBeforeOpening", "closedWithoutOpening", "duplicateCallbacks", "bannerOpenAfter"});
  if (v.contains("fill")) unit.fill = Chance(v["fill"], path + ".fill");
  if (v.contains("loadLatency")) unit.loadLatency = Seconds(v["loadLatency"], path + ".loadLatency");
  if (v.contains("loadError")) {
    // An explicit null removes an inherited error, while leaving the member out keeps it.
    if (v["loadError"].is_null())
      unit.loadError.reset();
    else
      unit.loadError = Error(v["loadError"], path + ".loadError");
  }
  if (v.contains("showError")) {
    if (v["showError"].is_null())
      unit.showError.reset();
    else
      unit.showError = Error(v["showError"], path + ".showError");
  }
  if (v.contains("paid")) {
    const json& paid = v["paid"];
    // Cleared first so that a given list replaces the inherited one instead of adding to it. Null
    // or [] leaves no payments, and a single object counts as a list of one.
    unit.paid.clear();
    if (paid.is_array()) {
      for (std::size_t i = 0; i < paid.size(); ++i)
        unit.paid.push_back(Paid(paid[i], path + ".paid[" + std::to_string(i) + "]"));
    } else if (!paid.is_null()) {
      unit.paid.push_back(Paid(paid, path + ".paid"));
    }
  }
  if (v.contains("adapter")) unit.adapterClassName = JsonText(v["adapter"], path + ".adapter");
  if (v.contains("callbackThread"))
    unit.callbackThread = JsonWord(v["callbackThread"], path + ".callbackThread", kThreadWords);
  if (v.contains("player")) unit.player = Player(v["player"], path + ".player", unit.player);
  if (v.contains("reward")) {
    // Merged by member: {"amount": 5} keeps the inherited type.
    const json& r = v["reward"];
    OnlyKeys(r, path + ".reward", {"type", "amount"});
    if (r.contains("type")) unit.reward.type = JsonText(r["type"], path + ".reward.type");
    if (r.contains("amount")) unit.reward.amount = JsonNumber(r["amount"], path + ".reward.amount", 0, 1e9);
  }
  if (v.contains("rewardAfterClosed"))
    unit.rewardAfterClosed = JsonBool(v["rewardAfterClosed"], path + ".rewardAfterClosed");
  if (v.contains("rewardBeforeOpening"))
    unit.rewardBeforeOpening = JsonBool(v["rewardBeforeOpening"], path + ".rewardBeforeOpening");
  if (v.contains("closedWithoutOpening"))
    unit.closedWithoutOpening = JsonBool(v["closedWithoutOpening"], path + ".closedWithoutOpening");
  if (v.contains("duplicateCallbacks"))
    unit.duplicateCallbacks = JsonBool(v["duplicateCallbacks"], path + ".duplicateCallbacks");
  if (v.contains("bannerOpenAfter")) {
    if (v["bannerOpenAfter"].is_null())
      unit.bannerOpenAfter.reset();
    else
      unit.bannerOpenAfter = Seconds(v["bannerOpenAfter"], path + ".bannerOpenAfter");
  }
  return unit;
}

AdsNetworkConfig Network(const json& v) {
  const std::string path = "ads";
  OnlyKeys(v, path, {"seed", "initLatency", "callbackThread", "focusRegain", "adapters", "player", "default", "units"});
  AdsNetworkConfig config;
  if (v.contains("seed")) {
    // The whole unsigned range: a seed is bits, not a count.
    if (!v["seed"].is_number_unsigned())
      FailMember(path + ".seed", "expected an integer from 0, found " + v["seed"].dump());
    config.seed = v["seed"].get<std::uint64_t>();
  }
  if (v.contains("initLatency")) config.initLatency = Seconds(v["initLatency"], path + ".initLatency");
  if (v.contains("callbackThread"))
    config.callbackThread = JsonWord(v["callbackThread"], path + ".callbackThread", kThreadWords);
  if (v.contains("focusRegain")) config.focusRegain = JsonWord(v["focusRegain"], path + ".focusRegain", kFocusWords);
  if (v.contains("adapters")) {
    const json& adapters = JsonObject(v["adapters"], path + ".adapters");
    // Given adapters replace the built-in entry, so {} leaves a start-up report with no adapters.
    config.adapters.clear();
    for (const auto& [name, a] : adapters.items()) {
      std::string at = path;
      at += ".adapters.";
      at += name;
      OnlyKeys(a, at, {"ready", "description", "latency"});
      AdapterStatus status;
      // Read before the description, whose default text depends on it. A listed adapter is ready
      // unless it says otherwise, although AdapterStatus itself starts as not ready.
      status.ready = a.contains("ready") ? JsonBool(a["ready"], at + ".ready") : true;
      status.description = a.contains("description") ? JsonText(a["description"], at + ".description")
                                                     : std::string(status.ready ? "Ready" : "Not ready");
      if (a.contains("latency")) status.latencySeconds = Seconds(a["latency"], at + ".latency");
      config.adapters.emplace(name, std::move(status));
    }
  }
  // Must come before "default" and "units" are read, since both start from this copy. A
  // network-level "sandbox" thus reaches each unit unless "default" or the unit names another
  // thread.
  config.defaultUnit.callbackThread = config.callbackThread;
  if (v.contains("player"))
    config.defaultUnit.player = Player(v["player"], path + ".player", config.defaultUnit.player);
  if (v.contains("default")) config.defaultUnit = Unit(v["default"], path + ".default", config.defaultUnit);
  if (v.contains("units")) {
    const json& units = JsonObject(v["units"], path + ".units");
    // Runs once the default unit is complete. With a default fill of 0.9, a unit that gives only
    // "loadLatency": 3 ends up with fill 0.9 and latency 3.
    for (const auto& [id, u] : units.items()) {
      if (id.empty()) FailMember(path + ".units", "an empty unit id");
      std::string at = path;
      at += ".units.";
      at += id;
      config.units.emplace(id, Unit(u, at, config.defaultUnit));
    }
  }
  return config;
}

}  // namespace

const AdUnitConfig& AdsNetworkConfig::Unit(std::string_view unitId) const {
  // The map's default ordering has no string_view lookup, hence the temporary string. The returned
  // reference points into this config, so it must not be kept across a change to `units` or a new
  // assignment of the config.
  auto it = units.find(std::string(unitId));
  return it != units.end() ? it->second : defaultUnit;
}

bool ReadAdsNetwork(const nlohmann::json& ads, AdsNetworkConfig& config, std::string& error) {
  try {
    // Built in a local and moved over only when complete, so an exception halfway leaves the
    // caller's config as it was. Null gives the plain defaults.
    AdsNetworkConfig read = ads.is_null() ? AdsNetworkConfig{} : Network(ads);
    config = std::move(read);
    return true;
  } catch (const JsonMemberError& bad) {
    error = bad.what();
  } catch (const std::exception& e) {
    // Other exceptions, such as the JSON library's own, carry no member path, so the text gets the
    // "ads: " prefix here.
    error = std::string("ads: ") + e.what();
  }
  return false;
}

std::string_view AdCallbackThreadName(AdCallbackThread thread) noexcept {
  // The fallback word applies only to a value outside the enumeration, as both threads are in the
  // table.
  return kThreadWords.ToWord(thread, "sandbox");
}

std::string_view AdPlayerActionName(AdPlayerAction action) noexcept { return kActionWords.ToWord(action, "watch"); }

}  // namespace zorv

#include "flow/progress_invariants.h"

#include <cmath>
#include <cstdio>
#include <variant>

#include "flow/progress_keys.h"

namespace zorv {

namespace {

std::string At(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", t);
  return text;
}

// Keys whose value may only grow: cleared levels, unlocks.
bool IsKeptKey(const std::string& key) {
  return key.starts_with(keys::kClearLevelsModePrefix) || key.starts_with(keys::kCharacterPrefix) ||
         key == keys::kMode02Unlocked || key == keys::kUnlockLevel;
}

std::optional<StoreValue> ValueOf(const EventValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return StoreValue::Int(static_cast<int32_t>(*i));
  if (const auto* f = std::get_if<double>(&v)) return StoreValue::Float(static_cast<float>(*f));
  if (const auto* s = std::get_if<std::string>(&v)) return StoreValue::String(*s);
  return std::nullopt;
}

}  // namespace

ProgressInvariant::ProgressInvariant(const StoreEntries& start) {
  for (const auto& [key, value] : start) {
    if (key == keys::kCoins && value.kind == StoreValue::Kind::Int) coins_ = coinsNow_ = value.i;
    if (IsKeptKey(key) && value.kind == StoreValue::Kind::Int) kept_[key] = value.i;
  }
}

void ProgressInvariant::Observe(const EngineEvent& event, double now) {
  if (event.type != "store") return;
  const std::string key = event.Text("key");
  const EventValue* raw = event.Field("value");
  if (!raw) return;
  const std::optional<StoreValue> value = ValueOf(*raw);
  if (!value) return;
  written_[key] = *value;
  if (value->kind != StoreValue::Kind::Int) return;
  if (key == keys::kCoins) coinsNow_ = value->i;
  if (!IsKeptKey(key)) return;
  if (key.starts_with(keys::kCharacterPrefix) && value->i == 1) purchase_ = true;
  auto [it, fresh] = kept_.emplace(key, value->i);
  if (fresh) return;
  if (value->i < it->second) {
    Violate(kProgressNeverBack, now,
            key + " went back from " + std::to_string(it->second) + " to " + std::to_string(value->i) + " at " + At(now));
    return;
  }
  it->second = value->i;
}

void ProgressInvariant::Advance(double now) {
  if (coinsNow_ < coins_ && !purchase_)
    Violate(kProgressNeverBack, now,
            "Coins fell from " + std::to_string(coins_) + " to " + std::to_string(coinsNow_) + " at " + At(now) +
                " with nothing bought");
  coins_ = coinsNow_;
  purchase_ = false;
}

std::optional<InvariantViolation> CheckStoreAgrees(const std::map<std::string, StoreValue>& written,
                                                   const StoreEntries& store, double now) {
  std::map<std::string, const StoreValue*> held;
  for (const auto& [key, value] : store) held[key] = &value;
  for (const auto& [key, value] : written) {
    const auto it = held.find(key);
    if (it == held.end())
      return InvariantViolation{kTimelineStoreAgree, now, key + " was written " + value.ToText() + " but the store has none"};
    if (!(*it->second == value))
      return InvariantViolation{kTimelineStoreAgree, now,
                                key + " was last written " + value.ToText() + " but the store holds " + it->second->ToText()};
  }
  return std::nullopt;
}

std::optional<InvariantViolation> CheckReloadKeeps(const StoreEntries& atQuit, const StoreEntries& reloaded, double now) {
  std::map<std::string, const StoreValue*> back;
  for (const auto& [key, value] : reloaded) back[key] = &value;
  for (const auto& [key, value] : atQuit) {
    const auto it = back.find(key);
    if (it == back.end())
      return InvariantViolation{kProgressSurvivesReload, now, key + " = " + value.ToText() + " at quit is gone after a reload"};
    if (!(*it->second == value))
      return InvariantViolation{kProgressSurvivesReload, now,
                                key + " = " + value.ToText() + " at quit reads " + it->second->ToText() + " after a reload"};
  }
  return std::nullopt;
}

void WayOnInvariant::Observe(const EngineEvent&, double) {}

void WayOnInvariant::Sample(const ScreenSample& s, double now) {
  const double step = last_ < 0 ? 0 : now - last_;
  last_ = now;
  if (s.away || s.fullScreenAd) {
    frozen_ = noControl_ = loading_ = 0;
    return;
  }
  // A frozen game still has a way on while a dialog offers a button (the rate dialog stops time).
  frozen_ = s.timeScale <= 0 && s.pressable == 0 ? frozen_ + step : 0;
  const bool loadingScene = s.scene.empty() || s.scene == "AdsStartUp" || s.scene == "SplashLogo" ||
                            s.scene == "Loading" || s.scene == "LoadingScreen" || s.scene == "loading";
  loading_ = loadingScene ? loading_ + step : 0;
  noControl_ = !loadingScene && s.pressable == 0 ? noControl_ + step : 0;
  if (frozen_ > kFrozenFor) Violate(kScreenWayOn, now, "time scale 0 with no ad and no pressable control for 5 s, in " + s.scene);
  if (noControl_ > kNoControlFor) Violate(kScreenWayOn, now, "no pressable control for 30 s in " + s.scene);
  if (loading_ > kLoadingFor) Violate(kScreenWayOn, now, "the scene " + s.scene + " held the screen for 40 s");
}

}  // namespace zorv

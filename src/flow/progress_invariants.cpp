/*
 * Checks saved progress and screen state while a session runs. ProgressInvariant collects store
 * events through Observe and judges the coin balance in Advance, once the frame's writes are all
 * in. Its record of last written values can be handed to CheckStoreAgrees, which shares one
 * comparison with CheckReloadKeeps. WayOnInvariant works from timed screen samples instead and
 * adds up how long a player has been stuck.
 */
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
  // Event integers are 64-bit and are narrowed to the store's 32 bits, so the results compare
  // directly with store entries.
  if (const auto* i = std::get_if<std::int64_t>(&v)) return StoreValue::Int(static_cast<int32_t>(*i));
  if (const auto* f = std::get_if<double>(&v)) return StoreValue::Float(static_cast<float>(*f));
  if (const auto* s = std::get_if<std::string>(&v)) return StoreValue::String(*s);
  return std::nullopt;
}

}  // namespace

ProgressInvariant::ProgressInvariant(const StoreEntries& start) {
  for (const auto& [key, value] : start) {
    // Both balances start equal, so loading a saved game does not count as a fall in the first
    // frame.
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
  // Recorded ahead of the integer filter, so strings and floats reach LastWritten too.
  written_[key] = *value;
  if (value->kind != StoreValue::Kind::Int) return;
  if (key == keys::kCoins) coinsNow_ = value->i;
  if (!IsKeptKey(key)) return;
  if (key.starts_with(keys::kCharacterPrefix) && value->i == 1) purchase_ = true;
  // The first value seen for a key becomes its baseline and cannot be a violation.
  auto [it, fresh] = kept_.emplace(key, value->i);
  if (fresh) return;
  if (value->i < it->second) {
    // The baseline stays at the highest value: after 5, a write of 3 is reported, and so is a
    // later 4.
    Violate(
        kProgressNeverBack, now,
        key + " went back from " + std::to_string(it->second) + " to " + std::to_string(value->i) + " at " + At(now));
    return;
  }
  it->second = value->i;
}

void ProgressInvariant::Advance(double now) {
  // Comparing once per frame makes the order of writes irrelevant: Coins going from 1000 to 300
  // before "Character3" becomes 1 passes if both happen in the same frame.
  if (coinsNow_ < coins_ && !purchase_)
    Violate(kProgressNeverBack, now,
            "Coins fell from " + std::to_string(coins_) + " to " + std::to_string(coinsNow_) + " at " + At(now) +
                " with nothing bought");
  // The baseline moves even after a violation, so one fall is reported once.
  coins_ = coinsNow_;
  purchase_ = false;
}

namespace {

// The first key of `want` that `got` lacks or holds otherwise, said as "KEY ... but ...".
template <class Want>
std::optional<std::string> FirstDifference(const Want& want, const StoreEntries& got, const char* missing,
                                           const char* differs) {
  // Holds pointers into `got`, which outlives this map; a repeated key keeps its last value.
  std::map<std::string, const StoreValue*> held;
  for (const auto& [key, value] : got) held[key] = &value;
  for (const auto& [key, value] : want) {
    const auto it = held.find(key);
    if (it == held.end()) return key + " = " + value.ToText() + missing;
    if (!(*it->second == value)) return key + " = " + value.ToText() + differs + it->second->ToText();
  }
  // Keys found only in `got` are accepted, such as entries saved before the session that no event
  // has written.
  return std::nullopt;
}

}  // namespace

std::optional<InvariantViolation> CheckStoreAgrees(const std::map<std::string, StoreValue>& written,
                                                   const StoreEntries& store, double now) {
  auto diff = FirstDifference(written, store, " was written last but the store has none",
                              " was written last but the store holds ");
  if (!diff) return std::nullopt;
  return InvariantViolation{kTimelineStoreAgree, now, *diff};
}

std::optional<InvariantViolation> CheckReloadKeeps(const StoreEntries& atQuit, const StoreEntries& reloaded,
                                                   double now) {
  auto diff = FirstDifference(atQuit, reloaded, " at quit is gone after a reload", " at quit reads after a reload: ");
  if (!diff) return std::nullopt;
  return InvariantViolation{kProgressSurvivesReload, now, *diff};
}

void WayOnInvariant::Observe(const EngineEvent&, double) {}

void WayOnInvariant::Sample(const ScreenSample& s, double now) {
  // The first sample has no predecessor and adds no time.
  const double step = last_ < 0 ? 0 : now - last_;
  // Updated before the early return, so time spent away is not added to the first step after
  // coming back.
  last_ = now;
  if (s.away || s.fullScreenAd) {
    frozen_ = noControl_ = loading_ = 0;
    return;
  }
  // A frozen game still has a way on while a dialog offers a button (the rate dialog stops time).
  frozen_ = s.timeScale <= 0 && s.pressable == 0 ? frozen_ + step : 0;
  // An empty scene name counts as loading, which puts it under the 40 s limit instead of the 30 s
  // one.
  const bool loadingScene = s.scene.empty() || s.scene == "AdsStartUp" || s.scene == "SplashLogo" ||
                            s.scene == "Loading" || s.scene == "LoadingScreen" || s.scene == "loading";
  // Each timer drops to 0 on the first sample where its condition fails, so only unbroken
  // stretches count.
  loading_ = loadingScene ? loading_ + step : 0;
  noControl_ = !loadingScene && s.pressable == 0 ? noControl_ + step : 0;
  // The limits are strict, and the timers run on after a report, so Violate is called on each
  // further sample until the condition ends. The seconds in the messages are written out and must
  // be changed together with the constants.
  if (frozen_ > kFrozenFor)
    Violate(kScreenWayOn, now, "time scale 0 with no ad and no pressable control for 5 s, in " + s.scene);
  if (noControl_ > kNoControlFor) Violate(kScreenWayOn, now, "no pressable control for 30 s in " + s.scene);
  if (loading_ > kLoadingFor) Violate(kScreenWayOn, now, "the scene " + s.scene + " held the screen for 40 s");
}

}  // namespace zorv

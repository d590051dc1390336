#pragma once
// The ad network of a run, as the world file's "ads" member describes it: how each ad unit
// fills, how long loads take, which loads and shows fail, what impressions pay, which thread
// raises the callbacks, and how the simulated player treats a full-screen ad.
//
//   "ads": {
//     "seed": 1, "initLatency": 0.5, "callbackThread": "main" | "sandbox",
//     "focusRegain": "beforeClosed" | "afterClosed",
//     "adapters": { "SandboxAdapter": { "ready": true, "description": "", "latency": 0.1 } },
//     "player": { "action": "watch" | "close" | "stay", "seconds": 5 },
//     "default": { ...unit... },
//     "units": { "UNIT ID": { "fill": 0.9, "loadLatency": 1.5,
//                             "loadError": { "code": 2, "message": "Network error", "rate": 0.1 },
//                             "showError": { "code": 1, "message": "...", "rate": 1 },
//                             "paid": [ { "valueMicros": 4000, "currency": "USD", "precision": "Precise" } ],
//                             "adapter": "SandboxAdapter", "callbackThread": "sandbox",
//                             "player": { ... }, "reward": { "type": "coins", "amount": 1 },
//                             "rewardAfterClosed": false, "rewardBeforeOpening": false,
//                             "closedWithoutOpening": false, "duplicateCallbacks": false,
//                             "bannerOpenAfter": 30 } } }
//
// A unit takes what it does not say from "default", which takes the thread and the player from
// the network level; units not listed behave as "default". Banner and app-open units read the
// same members; "bannerOpenAfter" (seconds) has the simulated player open a banner's content
// that long after it reached the screen.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ads_sdk.h"

namespace zorv {

enum class AdCallbackThread { Main, Sandbox };

// What the simulated player does with a full-screen ad on screen.
enum class AdPlayerAction {
  Watch,  // watches to the end after `seconds`: a rewarded format earns, then it closes
  Close,  // closes it after `seconds` without earning
  Stay,   // leaves it on screen until a test, scenario or bot closes it
};

struct AdPlayerPolicy {
  AdPlayerAction action = AdPlayerAction::Watch;
  double seconds = 5;  // real time
};

// Order of the two happenings when a full-screen ad is closed.
enum class AdFocusRegain { BeforeClosed, AfterClosed };

struct ScriptedAdError {
  AdError error;
  double rate = 1;  // chance per load or show
};

struct AdUnitConfig {
  double fill = 1;         // chance that a load without error is served
  double loadLatency = 1;  // real-time seconds from load to outcome
  std::optional<ScriptedAdError> loadError;
  std::optional<ScriptedAdError> showError;
  std::vector<AdValue> paid;  // one per impression, in turn; empty: impressions report nothing
  std::string adapterClassName = "SandboxAdapter";
  AdCallbackThread callbackThread = AdCallbackThread::Main;
  AdPlayerPolicy player;
  AdReward reward{"coins", 1};
  bool rewardAfterClosed = false;  // the earned callback comes after closed
  // A rewarded format's earned callback comes as it opens, before the opening one, whatever
  // the player then does.
  bool rewardBeforeOpening = false;
  bool closedWithoutOpening = false;  // a shown ad never raises its opening callback
  // A full-screen ad's loaded, opening, failed-to-show, earned and closed callbacks each come
  // twice, as some networks do.
  bool duplicateCallbacks = false;
  std::optional<double> bannerOpenAfter;  // real time after a banner reached the screen; none: never
};

struct AdsNetworkConfig {
  std::uint64_t seed = 1;  // fill and error draws; the sandbox's own, so ads never shift gameplay randomness
  double initLatency = 0.5;
  AdCallbackThread callbackThread = AdCallbackThread::Main;  // start-up report
  AdFocusRegain focusRegain = AdFocusRegain::BeforeClosed;
  std::map<std::string, AdapterStatus> adapters{{"SandboxAdapter", AdapterStatus{true, "Ready", 0.1}}};
  AdUnitConfig defaultUnit;
  std::map<std::string, AdUnitConfig> units;

  [[nodiscard]] const AdUnitConfig& Unit(std::string_view unitId) const;
};

// Reads the "ads" member (an empty object gives the defaults). All or nothing: on failure
// returns false, `error` names the member ("ads.units.X.fill: a number from 0 to 1 expected")
// and `config` is unchanged.
[[nodiscard]] bool ReadAdsNetwork(const nlohmann::json& ads, AdsNetworkConfig& config, std::string& error);

[[nodiscard]] std::string_view AdCallbackThreadName(AdCallbackThread thread) noexcept;
[[nodiscard]] std::string_view AdPlayerActionName(AdPlayerAction action) noexcept;

}  // namespace zorv

#pragma once
// The flow's promises as live checks over the session's events and what a player sees:
//   progress-never-back       Coins fall only by a purchase (a character bought in the same
//                             frame); levels cleared ("clearLevelsMode0N", "unlockLevel") never
//                             go down, and characters and "Mode02Unlocked" stay unlocked;
//   progress-survives-reload  what the store held at quit is what a reload of its file reads;
//   timeline-store-agree      the last value the store events gave each key is the store's;
//   screen-way-on             no screen without a way on: the time scale left at 0 with no
//                             full-screen ad and no pressable control for more than
//                             kFrozenFor, no pressable control
//                             outside the start-up and loading scenes for more than
//                             kNoControlFor, or a start-up or loading scene for more than
//                             kLoadingFor (time away from the app and under a full-screen ad
//                             does not count).
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/invariant.h"
#include "platform/services/progress_store.h"

namespace zorv {

inline constexpr const char* kProgressNeverBack = "progress-never-back";
inline constexpr const char* kProgressSurvivesReload = "progress-survives-reload";
inline constexpr const char* kTimelineStoreAgree = "timeline-store-agree";
inline constexpr const char* kScreenWayOn = "screen-way-on";

using StoreEntries = std::vector<std::pair<std::string, StoreValue>>;

class ProgressInvariant final : public InvariantCheck {
 public:
  // The store's values when the checks begin (a continued saved game).
  explicit ProgressInvariant(const StoreEntries& start = {});
  void Observe(const EngineEvent& event, double now) override;
  void Advance(double now) override;
  // The last value each key was given by a store event.
  [[nodiscard]] const std::map<std::string, StoreValue>& LastWritten() const noexcept { return written_; }

 private:
  int coins_ = 0;  // at the end of the last frame
  int coinsNow_ = 0;
  bool purchase_ = false;            // a character was bought this frame
  std::map<std::string, int> kept_;  // unlock keys: the highest value seen
  std::map<std::string, StoreValue> written_;
};

// Both return the violation, if any, seen at `now`.
[[nodiscard]] std::optional<InvariantViolation> CheckStoreAgrees(const std::map<std::string, StoreValue>& written,
                                                                 const StoreEntries& store, double now);
[[nodiscard]] std::optional<InvariantViolation> CheckReloadKeeps(const StoreEntries& atQuit,
                                                                 const StoreEntries& reloaded, double now);

// What a player sees, sampled a few times a second.
struct ScreenSample {
  double timeScale = 1;
  bool fullScreenAd = false;
  bool away = false;  // the app paused or without focus
  std::size_t pressable = 0;
  std::string scene;
};

class WayOnInvariant final : public InvariantCheck {
 public:
  static constexpr double kFrozenFor = 5.0;
  static constexpr double kNoControlFor = 30.0;
  static constexpr double kLoadingFor = 40.0;

  void Observe(const EngineEvent& event, double now) override;
  void Sample(const ScreenSample& sample, double now);

 private:
  double last_ = -1;
  double frozen_ = 0, noControl_ = 0, loading_ = 0;
};

}  // namespace zorv

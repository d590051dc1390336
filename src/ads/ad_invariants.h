#pragma once
// The ad layer's promises as live checks over the session's events ("ad" from the ad network,
// "rewardRequest" from the controller, "reward" from the asking screens, "press" and "scene"),
// never over the controller's state, so they hold whatever shape the rewarded flow takes inside:
//   reward-paid-once    every rewarded ad watched to its end ("earned") is paid by one granted
//                       reward within kPayWithin of its close (or of the earned callback, when
//                       that comes later);
//   reward-unearned     every granted reward has a payer: an earned callback or a closed
//                       rewarded promotion dialog (its close button, "CloseAd", after the
//                       opening was reported as "CP_REWARD"), one each, at most kPayerKept old;
//   reward-one-outcome  every reward request the controller opens ("rewardRequest", with its
//                       id) gets one outcome (a "reward" naming that id): none twice, none with
//                       an id never opened, none from another screen than the asking one, and
//                       none missing after kOutcomeWithin of time with no full-screen ad or
//                       promotion dialog on screen. Leaving the asking scene ends its request: no outcome is owed
//                       and none may come;
//   one-full-screen-ad  no full-screen ad opens over another, and none is refused because
//                       another is on screen.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/invariant.h"

namespace zorv {

inline constexpr const char* kRewardPaidOnce = "reward-paid-once";
inline constexpr const char* kRewardUnearned = "reward-unearned";
inline constexpr const char* kRewardOneOutcome = "reward-one-outcome";
inline constexpr const char* kOneFullScreenAd = "one-full-screen-ad";

// Full-screen formats as the "ad" events name them.
[[nodiscard]] bool IsFullScreenFormat(const std::string& format);

class RewardInvariants final : public InvariantCheck {
 public:
  static constexpr double kPayWithin = 3.0;
  static constexpr double kPayerKept = 30.0;
  static constexpr double kOutcomeWithin = 120.0;

  void Observe(const EngineEvent& event, double now) override;
  void Advance(double now) override;

 private:
  struct Payer {
    double due = 0;
    bool earned = true;  // false: a closed promotion dialog
    bool paid = false;
    std::string format;
  };
  struct Request {
    enum class State { Open, Answered, Left } state = State::Open;
    std::string screen;  // "menu", "hud"; empty: asked with no screen on show
    std::string asks;
    double at = 0;       // opened, then answered or left
    double waited = 0;   // open, without a full-screen ad on screen
    bool shown = false;  // its ad or rewarded promotion reached the screen: leaving no longer ends it
  };
  void Granted(const EngineEvent& event, double now);
  void MarkShown();
  void Opened(const EngineEvent& event, double now);
  void Outcome(const EngineEvent& event, double now);
  [[nodiscard]] std::string Describe(std::int64_t id) const;

  std::vector<Payer> payers_;
  std::map<std::string, double> lastClose_;   // by format
  std::map<std::int64_t, Request> requests_;  // by id: the open one and those ended lately
  std::int64_t last_ = 0;                     // the latest request's id
  std::int64_t highest_ = 0;                  // ids only grow: one at or under it is opened again
  std::string adOnScreen_;
  std::optional<bool> promoRewarded_;  // the kind of the promotion dialog opened last
  bool promoOnScreen_ = false;         // a promotion dialog opened and not yet closed
  double lastAdvance_ = 0;
};

class FullScreenInvariant final : public InvariantCheck {
 public:
  void Observe(const EngineEvent& event, double now) override;

 private:
  std::string onScreen_;  // the format open now; empty: none
};

}  // namespace zorv

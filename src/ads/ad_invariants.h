#pragma once
// The ad layer's promises as live checks over the session's events ("ad" from the ad network,
// "reward" from the asking screens, "press" and "scene"), never over the controller's state, so
// they hold whatever shape the rewarded flow takes inside:
//   reward-paid-once    every rewarded ad watched to its end ("earned") is paid by one granted
//                       reward within kPayWithin of its close (or of the earned callback, when
//                       that comes later);
//   reward-unearned     every granted reward has a payer: an earned callback or a closed
//                       rewarded promotion dialog (its close button, "CloseAd", after the
//                       opening was reported as "CP_REWARD"), one each, at most kPayerKept old;
//   reward-one-outcome  every reward request (a press asking a screen's reward) gets one
//                       outcome: no outcome comes without a request, and none is missing after
//                       kOutcomeWithin of time with no full-screen ad on screen. Pressing again
//                       while waiting is the same request; leaving the scene ends it;
//   one-full-screen-ad  no full-screen ad opens over another, and none is refused because
//                       another is on screen.
#include <cstddef>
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
    bool open = false;
    double waited = 0;  // without a full-screen ad on screen
    std::string op;
    std::string ended;  // why it is no longer open
  };
  void Granted(const EngineEvent& event, double now);
  void Outcome(const std::string& screen, double now);

  std::vector<Payer> payers_;
  std::map<std::string, double> lastClose_;   // by format
  std::map<std::string, Request> requests_;   // by screen: "menu", "hud"
  std::string last_;                          // the latest request and what became of it
  std::string adOnScreen_;
  std::optional<bool> promoRewarded_;  // the kind of the promotion dialog opened last
  double lastAdvance_ = 0;
};

class FullScreenInvariant final : public InvariantCheck {
 public:
  void Observe(const EngineEvent& event, double now) override;

 private:
  std::string onScreen_;  // the format open now; empty: none
};

}  // namespace zorv

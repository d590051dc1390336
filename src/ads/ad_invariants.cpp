#include "ads/ad_invariants.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <variant>

namespace zorv {

namespace {

bool IsRewardedFormat(const std::string& format) {
  return format == "REWARDED" || format == "REWARDED_INTERSTITIAL";
}

// The presses that ask a screen for a reward, and the screen that answers them.
const char* ScreenAsked(const std::string& op) {
  if (op == "WatchVideoForCoins" || op == "UnlockLevelAsReward" || op == "WatchVideoAdToUnlockCharacter") return "menu";
  if (op == "TwoXreward") return "hud";
  return nullptr;
}

bool GrantedField(const EngineEvent& event) {
  const EventValue* v = event.Field("granted");
  return v && std::holds_alternative<bool>(*v) && std::get<bool>(*v);
}

std::string At(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", t);
  return text;
}

}  // namespace

bool IsFullScreenFormat(const std::string& format) {
  return format == "STATIC" || format == "INTERSTITIAL" || format == "OPEN_AD" || IsRewardedFormat(format);
}

void RewardInvariants::Observe(const EngineEvent& event, double now) {
  if (event.type == "ad") {
    const std::string format = event.Text("format");
    const std::string what = event.Text("event");
    if (IsFullScreenFormat(format)) {
      if (what == "opening") adOnScreen_ = format;
      if (what == "closed") adOnScreen_.clear();
    }
    if (!IsRewardedFormat(format)) return;
    if (what == "closed") {
      lastClose_[format] = now;
      // An earned callback waits for its ad to close before its reward is due.
      for (Payer& p : payers_)
        if (p.earned && !p.paid && p.format == format) p.due = std::max(p.due, now);
    } else if (what == "earned") {
      const auto close = lastClose_.find(format);
      payers_.push_back({std::max(now, close == lastClose_.end() ? now : close->second), true, false, format});
    }
    return;
  }
  if (event.type == "press") {
    const std::string op = event.Text("op");
    // Only a rewarded promotion pays; without the opening's report every close may.
    if (op == "CloseAd" && promoRewarded_.value_or(true)) payers_.push_back({now, false, false, {}});
    if (const char* screen = ScreenAsked(op)) {
      Request& r = requests_[screen];
      if (!r.open) {
        r = Request{true, 0, op, {}};
        last_ = op + " of the " + screen + ", open";
      }
    }
    return;
  }
  if (event.type == "analytics") {
    // The promotion dialog's opening is reported as an ad happening: CP_REWARD or CP_INTERSTITIAL.
    const std::string params = event.Text("params");
    if (params.find("\"CP_REWARD\"") != std::string::npos) promoRewarded_ = true;
    if (params.find("\"CP_INTERSTITIAL\"") != std::string::npos) promoRewarded_ = false;
    return;
  }
  if (event.type == "scene") {
    // Leaving the asking screen ends its request.
    for (auto& [screen, r] : requests_)
      if (r.open) {
        r = Request{false, 0, r.op, "ended when its scene was left"};
        last_ = r.op + " of the " + screen + ", " + r.ended;
      }
    return;
  }
  if (event.type == "reward") {
    Outcome(event.Text("screen"), now);
    if (GrantedField(event)) Granted(event, now);
  }
}

void RewardInvariants::Granted(const EngineEvent& event, double now) {
  for (Payer& p : payers_) {
    if (p.paid || now - p.due > kPayerKept) continue;
    p.paid = true;
    return;
  }
  Violate(kRewardUnearned, now,
          "reward granted (" + event.Text("screen") + ", " + event.Text("kind") + ") at " + At(now) + " with nothing earned");
}

void RewardInvariants::Outcome(const std::string& screen, double now) {
  Request& r = requests_[screen];
  if (!r.open) {
    Violate(kRewardOneOutcome, now,
            "a " + screen + " reward outcome at " + At(now) + " answered no open request" +
                (last_.empty() ? std::string() : " (the last request was " + last_ + ")"));
    return;
  }
  r.open = false;
  r.ended = "answered";
  last_ = r.op + " of the " + screen + ", " + r.ended;
}

void RewardInvariants::Advance(double now) {
  const double step = now - lastAdvance_;
  lastAdvance_ = now;
  for (const Payer& p : payers_) {
    // An ad still on screen has not closed yet: its reward is not due.
    if (p.earned && !p.paid && adOnScreen_ != p.format && now - p.due > kPayWithin) {
      Violate(kRewardPaidOnce, now, p.format + " earned (due " + At(p.due) + ") but no reward granted within 3 s");
      break;
    }
  }
  // Paid or expired payers say nothing more; keep the list short in a long run.
  std::erase_if(payers_, [&](const Payer& p) { return (p.paid || !p.earned) && now - p.due > kPayerKept; });
  if (!adOnScreen_.empty()) return;
  for (auto& [screen, r] : requests_) {
    if (!r.open) continue;
    r.waited += step;
    if (r.waited > kOutcomeWithin)
      Violate(kRewardOneOutcome, now, "the " + screen + " reward request " + r.op + " got no outcome in 120 s");
  }
}

void FullScreenInvariant::Observe(const EngineEvent& event, double now) {
  if (event.type != "ad") return;
  const std::string format = event.Text("format");
  if (!IsFullScreenFormat(format)) return;
  const std::string what = event.Text("event");
  if (what == "failedToShow" && event.Text("detail").find("nother full-screen") != std::string::npos) {
    Violate(kOneFullScreenAd, now, format + " refused at " + At(now) + ": another full-screen ad on screen");
  } else if (what == "opening") {
    if (!onScreen_.empty()) Violate(kOneFullScreenAd, now, format + " opened at " + At(now) + " over " + onScreen_);
    onScreen_ = format;
  } else if (what == "closed") {
    onScreen_.clear();
  }
}

}  // namespace zorv

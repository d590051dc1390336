#include "ads/ad_invariants.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <variant>

namespace zorv {

namespace {

bool IsRewardedFormat(const std::string& format) { return format == "REWARDED" || format == "REWARDED_INTERSTITIAL"; }

// A request's id as the controller numbers them from 1; 0 when the event names none.
std::int64_t RequestField(const EngineEvent& event, const char* name) {
  const EventValue* v = event.Field(name);
  return v && std::holds_alternative<std::int64_t>(*v) ? std::get<std::int64_t>(*v) : 0;
}

bool FlagField(const EngineEvent& event, const char* name) {
  const EventValue* v = event.Field(name);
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
    if (what == "show" || what == "opening" || what == "closed") MarkShown();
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
    if (op == "CloseAd") promoOnScreen_ = false;
    return;
  }
  if (event.type == "rewardRequest") {
    Opened(event, now);
    return;
  }
  if (event.type == "analytics") {
    // The promotion dialog's opening is reported as an ad happening: CP_REWARD or CP_INTERSTITIAL.
    const std::string params = event.Text("params");
    if (params.find("\"CP_REWARD\"") != std::string::npos) {
      promoRewarded_ = promoOnScreen_ = true;
      MarkShown();
    }
    if (params.find("\"CP_INTERSTITIAL\"") != std::string::npos) {
      promoRewarded_ = false;
      promoOnScreen_ = true;
    }
    return;
  }
  if (event.type == "scene") {
    // A rewarded promotion is kept across the load until it is closed; any other goes with its scene.
    promoOnScreen_ = promoOnScreen_ && promoRewarded_.value_or(false);
    // Leaving the asking screen ends its request unless its ad or rewarded promotion has reached
    // the screen: a shown ad keeps its request open and pays it with the screen gone. One asked
    // with no screen is answered by whichever screen is there.
    for (auto& [id, r] : requests_)
      if (r.state == Request::State::Open && !r.screen.empty() && !r.shown)
        r = Request{Request::State::Left, r.screen, r.asks, now, 0};
    return;
  }
  if (event.type == "reward") {
    Outcome(event, now);
    if (FlagField(event, "granted")) Granted(event, now);
  }
}

void RewardInvariants::MarkShown() {
  for (auto& [id, r] : requests_)
    if (r.state == Request::State::Open) r.shown = true;
}

void RewardInvariants::Granted(const EngineEvent& event, double now) {
  for (Payer& p : payers_) {
    if (p.paid || now - p.due > kPayerKept) continue;
    p.paid = true;
    return;
  }
  Violate(kRewardUnearned, now,
          "reward granted (" + event.Text("screen") + ", " + event.Text("kind") + ") at " + At(now) +
              " with nothing earned");
}

void RewardInvariants::Opened(const EngineEvent& event, double now) {
  const std::int64_t id = RequestField(event, "id");
  if (id <= highest_) {
    Violate(kRewardOneOutcome, now,
            "reward request " + std::to_string(id) + " opened again at " + At(now) + "; " + Describe(id));
    return;
  }
  requests_[id] = Request{Request::State::Open, event.Text("screen"), event.Text("asks"), now, 0};
  last_ = id;
  highest_ = id;
}

std::string RewardInvariants::Describe(std::int64_t id) const {
  const auto it = requests_.find(id);
  if (it == requests_.end()) return "no request " + std::to_string(id) + " was opened";
  const Request& r = it->second;
  // The question on one line: its line break and the spaces around it become one space.
  std::string asks;
  for (const char c : r.asks) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!asks.empty() && asks.back() != ' ')) asks += blank ? ' ' : c;
  }
  const char* state = r.state == Request::State::Open       ? "open since"
                      : r.state == Request::State::Answered ? "answered at"
                                                            : "ended when its scene was left at";
  return "request " + std::to_string(id) + " of the " + (r.screen.empty() ? std::string("no screen") : r.screen) +
         (asks.empty() ? std::string() : " (\"" + asks + "\")") + " " + state + " " + At(r.at);
}

void RewardInvariants::Outcome(const EngineEvent& event, double now) {
  const std::string screen = event.Text("screen");
  const std::int64_t id = RequestField(event, "request");
  const auto it = requests_.find(id);
  const std::string what = "a " + screen + " reward outcome at " + At(now) + " for request " + std::to_string(id);
  if (it == requests_.end()) {
    Violate(kRewardOneOutcome, now,
            what + " answered no request opened" +
                (last_ == 0 ? std::string() : " (the last was " + Describe(last_) + ")"));
    return;
  }
  Request& r = it->second;
  // A request ended by leaving its screen gets its one outcome from the controller, not the screen.
  const bool ended = r.state == Request::State::Left && FlagField(event, "screenGone") && !FlagField(event, "granted");
  if (r.state != Request::State::Open && !ended) {
    Violate(kRewardOneOutcome, now, what + " came after its end: " + Describe(id));
    return;
  }
  if (!r.screen.empty() && r.screen != screen) {
    Violate(kRewardOneOutcome, now, what + " reached another screen than the asking one: " + Describe(id));
    return;
  }
  r.state = Request::State::Answered;
  r.at = now;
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
  // Paid or expired payers say nothing more, nor do requests long ended (a late outcome of one
  // still breaks the promise, as an outcome of no request): keep both lists short in a long run.
  std::erase_if(payers_, [&](const Payer& p) { return (p.paid || !p.earned) && now - p.due > kPayerKept; });
  std::erase_if(requests_, [&](const auto& entry) {
    return entry.second.state != Request::State::Open && now - entry.second.at > kPayerKept;
  });
  // A promotion dialog stands in for a missing ad: its request waits for its close.
  if (!adOnScreen_.empty() || promoOnScreen_) return;
  for (auto& [id, r] : requests_) {
    if (r.state != Request::State::Open) continue;
    r.waited += step;
    if (r.waited > kOutcomeWithin) {
      Violate(kRewardOneOutcome, now, "no outcome in 120 s for " + Describe(id));
      break;
    }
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

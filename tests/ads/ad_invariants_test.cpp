// The ad layer's promises as checks over event streams: each case is a short run of events (a
// time and an event) and the invariant it must break, or none.
#include "ads/ad_invariants.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorv {
namespace {

// Replays short hand-written runs of engine events through a checking type and compares the name
// of the promise it reports broken with the one the row expects, an empty string meaning none.
// Small builders make the events, a row strings them together with their times, and two templates
// play a row and go through a table. A row gets a checker of its own, so nothing carries over to
// the next. The checker is also told of moments without events, which is how an outcome that does
// not come can be noticed.
struct Timed {
  double t;
  EngineEvent event;
};

// An empty detail adds no field at all. The check reads the first character, so detail must not be
// null.
EngineEvent Ad(const char* format, const char* what, const char* detail = "") {
  EngineEvent e{"ad", {{"format", std::string(format)}, {"event", std::string(what)}, {"unit", std::string("u")}}};
  if (*detail) e.fields.emplace_back("detail", std::string(detail));
  return e;
}
// A request the controller opens, and a screen's outcome naming it (id 0: an outcome naming none).
EngineEvent Ask(std::int64_t id, const char* screen) {
  return EngineEvent{"rewardRequest", {{"id", id}, {"screen", std::string(screen)}, {"asks", std::string("Watch?")}}};
}
EngineEvent Reward(const char* screen, bool granted, std::int64_t request = 1) {
  EngineEvent e{"reward",
                {{"screen", std::string(screen)}, {"granted", granted}, {"kind", std::string(granted ? "coins" : "")}}};
  // Id 0 stands for an outcome that names no request, so the field is left out rather than sent as
  // 0.
  if (request != 0) e.fields.emplace_back("request", request);
  return e;
}
// The outcome the controller gives a request whose screen was left before its ad was shown.
EngineEvent Ended(const char* screen, std::int64_t request) {
  EngineEvent e = Reward(screen, false, request);
  e.fields.emplace_back("screenGone", true);
  return e;
}
EngineEvent Press(const char* op) { return EngineEvent{"press", {{"op", std::string(op)}, {"arg", std::string()}}}; }
// The kind travels inside params as JSON text: Promo("CP_REWARD") gives {"Ads":"CP_REWARD"}. It is
// pasted in unescaped, so it must not hold quotes or backslashes.
EngineEvent Promo(const char* kind) {
  return EngineEvent{"analytics",
                     {{"backend", std::string("app")},
                      {"name", std::string("Ads_Analysis")},
                      {"params", "{\"Ads\":\"" + std::string(kind) + "\"}"}}};
}
EngineEvent Scene() { return EngineEvent{"scene", {{"name", std::string("Loading")}}}; }

// Feeds the events, advancing after each (every 0.1 s in between) and up to `end`.
template <class Check>
std::string Judge(const std::vector<Timed>& run, double end) {
  Check check;
  double now = 0;
  for (const Timed& e : run) {
    // now runs on from the previous event and stops at or past e.t, so time does not step back as
    // long as a row is in time order. Between events at 5 and 5.25 the steps are about 5.0, 5.1
    // and 5.2; two events at the same time have none between them.
    for (; now < e.t; now += 0.1) check.Advance(now);
    // The event gets its exact written time, not the stepped one, which adds up the rounding error
    // of 0.1.
    check.Observe(e.event, e.t);
    check.Advance(e.t);
  }
  for (; now <= end; now += 0.1) check.Advance(now);
  // The verdict is read once, after the whole run, so a checker has to keep a violation it found
  // earlier.
  return check.Violation() ? check.Violation()->name : std::string();
}

struct Case {
  const char* what;
  std::vector<Timed> run;
  const char* broken;  // "" when every promise holds
};

// Judges every case, running `after` seconds past its last event.
template <class Check, std::size_t N>
void ExpectEach(const Case (&cases)[N], double after) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // back() needs at least one event in the run. The left side is a std::string, so broken is
    // compared as text.
    EXPECT_EQ(Judge<Check>(c.run, c.run.back().t + after), c.broken);
  }
}

// A reward is earned through an ad's earned event or by closing a CP_REWARD promotion; closing a
// CP_INTERSTITIAL one earns nothing. Paying uses it up, so the second grant in "paid twice" is
// unearned. Payment is timed from the close, not from the earning: 0.25 s after a close at 20
// passes although the reward was earned at 1, while 4 s after a close at 5 is too late.
TEST(RewardInvariants, PaidOnceAndNeverUnearned) {
  const char* R = "REWARDED";
  const char* RI = "REWARDED_INTERSTITIAL";
  const Case cases[] = {
      {"earned, closed, paid",
       {{0, Ask(1, "hud")}, {5, Ad(RI, "earned")}, {5, Ad(RI, "closed")}, {5.25, Reward("hud", true)}},
       ""},
      {"earned after closed, never paid",
       {{0, Ask(1, "hud")}, {5, Ad(RI, "closed")}, {5.25, Reward("hud", false)}, {5.3, Ad(RI, "earned")}},
       kRewardPaidOnce},
      {"earned, closed, paid late",
       {{0, Ask(1, "menu")}, {5, Ad(R, "earned")}, {5, Ad(R, "closed")}, {9, Reward("menu", true)}},
       kRewardPaidOnce},
      {"earned long before the close waits for it",
       {{0, Ask(1, "menu")},
        {0.5, Ad(R, "opening")},
        {1, Ad(R, "earned")},
        {20, Ad(R, "closed")},
        {20.25, Reward("menu", true)}},
       ""},
      {"paid twice",
       {{0, Ask(1, "hud")},
        {5, Ad(RI, "earned")},
        {5, Ad(RI, "closed")},
        {5.25, Reward("hud", true)},
        {6, Ask(2, "hud")},
        {6.5, Reward("hud", true, 2)}},
       kRewardUnearned},
      {"granted with nothing earned",
       {{0, Ask(1, "hud")}, {5, Ad(RI, "closed")}, {5.25, Reward("hud", true)}},
       kRewardUnearned},
      {"a closed rewarded promotion pays",
       {{0, Ask(1, "hud")}, {1, Promo("CP_REWARD")}, {8, Press("CloseAd")}, {8, Reward("hud", true)}},
       ""},
      {"a closed interstitial promotion does not",
       {{0, Promo("CP_INTERSTITIAL")}, {2, Press("CloseAd")}, {3, Ask(1, "hud")}, {5, Reward("hud", true)}},
       kRewardUnearned},
      {"an interstitial promotion's close leaves the earned ad unpaid for no one",
       {{0, Promo("CP_INTERSTITIAL")},
        {1, Press("CloseAd")},
        {2, Ask(1, "hud")},
        {5, Ad(RI, "earned")},
        {5, Ad(RI, "closed")},
        {5.25, Reward("hud", true)}},
       ""},
      {"outcome without a request", {{0, Reward("menu", false)}}, kRewardOneOutcome},
      {"a second tap while waiting opens nothing",
       {{0, Ask(1, "menu")}, {0.5, Press("WatchVideoForCoins")}, {3, Reward("menu", false)}},
       ""},
      {"two outcomes for one request",
       {{0, Ask(1, "hud")}, {3, Reward("hud", false)}, {4, Reward("hud", false)}},
       kRewardOneOutcome},
      {"leaving the scene ends the request",
       {{0, Ask(1, "hud")}, {1, Scene()}, {30, Reward("hud", false)}},
       kRewardOneOutcome},
      {"a request never answered", {{0, Ask(1, "hud")}}, kRewardOneOutcome},
      {"an ad on screen holds the clock",
       {{0, Ask(1, "hud")}, {1, Ad(RI, "opening")}, {200, Ad(RI, "closed")}, {200.25, Reward("hud", false)}},
       ""},
  };
  // The 130 s tail gives an unanswered request time to break its promise: asked at 0, it must be
  // reported by 130. The row with an ad on screen from 1 to 200 waits longer than that and passes,
  // so time under an ad does not count.
  ExpectEach<RewardInvariants>(cases, 130);
}

// Requests and outcomes are matched by the controller's ids, whatever button asked.
TEST(RewardInvariants, OneOutcomePerRequestId) {
  const char* RI = "REWARDED_INTERSTITIAL";
  // The rows on leaving a scene turn on how far the ad had got. Before it is sent to the screen,
  // the Scene event closes a request: no outcome is owed and a single Ended is accepted. After
  // show, opening or an open CP_REWARD promotion the request lives on and may still be paid once.
  // Answering 2 does not settle 1: with both open and only 2 answered, the run ends broken.
  const Case cases[] = {
      {"each request answered by its id",
       {{0, Ask(1, "menu")}, {3, Reward("menu", false, 1)}, {10, Ask(2, "hud")}, {12, Reward("hud", false, 2)}},
       ""},
      {"a refused request answered at once, asked by a button no list names",
       {{0, Press("selectLevelBtn")}, {0, Ask(2, "menu")}, {0, Reward("menu", false, 2)}},
       ""},
      {"an outcome naming an id never opened", {{0, Ask(1, "menu")}, {3, Reward("menu", false, 2)}}, kRewardOneOutcome},
      {"an outcome naming no id", {{0, Ask(1, "menu")}, {3, Reward("menu", false, 0)}}, kRewardOneOutcome},
      {"a second outcome of an answered request",
       {{0, Ask(1, "menu")},
        {3, Reward("menu", false, 1)},
        {10, Ask(2, "menu")},
        {11, Reward("menu", false, 1)},
        {12, Reward("menu", false, 2)}},
       kRewardOneOutcome},
      {"a later request's outcome leaves an earlier one unanswered",
       {{0, Ask(1, "menu")}, {1, Ask(2, "menu")}, {3, Reward("menu", false, 2)}},
       kRewardOneOutcome},
      {"an id opened twice",
       {{0, Ask(1, "menu")}, {3, Reward("menu", false, 1)}, {5, Ask(1, "menu")}},
       kRewardOneOutcome},
      {"an outcome reaching another screen than the asking one",
       {{0, Ask(1, "menu")}, {3, Reward("hud", false, 1)}},
       kRewardOneOutcome},
      {"leaving the scene owes no outcome", {{0, Ask(1, "hud")}, {1, Scene()}}, ""},
      {"leaving the scene ends it with the controller's one outcome",
       {{0, Ask(1, "hud")}, {1, Scene()}, {1, Ended("hud", 1)}},
       ""},
      {"a second outcome after the controller ended it",
       {{0, Ask(1, "hud")}, {1, Scene()}, {1, Ended("hud", 1)}, {2, Ended("hud", 1)}},
       kRewardOneOutcome},
      {"left once its ad reached the screen, it is still paid, once",
       {{0, Ask(1, "hud")},
        {1, Ad(RI, "opening")},
        {6, Ad(RI, "earned")},
        {6, Ad(RI, "closed")},
        {6.1, Scene()},
        {6.25, Reward("hud", true, 1)}},
       ""},
      {"left with its rewarded promotion open, its close pays it",
       {{0, Ask(1, "hud")}, {1, Promo("CP_REWARD")}, {2, Scene()}, {6, Press("CloseAd")}, {6, Reward("hud", true, 1)}},
       ""},
      {"left in the frame its ad was sent to the screen, the promotion standing in for it pays it",
       {{0, Ask(1, "hud")},
        {3, Ad(RI, "show")},
        {3, Scene()},
        {3, Ad(RI, "failedToShow")},
        {3, Promo("CP_REWARD")},
        {9, Press("CloseAd")},
        {9, Reward("hud", true, 1)}},
       ""},
      {"left once shown, a second outcome still breaks it",
       {{0, Ask(1, "hud")},
        {1, Ad(RI, "opening")},
        {5, Ad(RI, "closed")},
        {5.1, Scene()},
        {5.25, Reward("hud", false, 1)},
        {6, Reward("hud", false, 1)}},
       kRewardOneOutcome},
      {"asked with no screen: answered by whichever is there after a scene change",
       {{0, Ask(1, "")}, {1, Scene()}, {4, Reward("hud", false, 1)}},
       ""},
      {"a promotion dialog standing in for the ad holds the clock until its close",
       {{0, Ask(1, "hud")}, {1, Promo("CP_REWARD")}, {200, Press("CloseAd")}, {200, Reward("hud", true)}},
       ""},
      {"a closed promotion dialog holds it no more",
       {{0, Ask(1, "hud")}, {1, Promo("CP_REWARD")}, {2, Press("CloseAd")}},
       kRewardOneOutcome},
      {"a full-screen ad on screen holds the clock, its close starts it again",
       {{0, Ask(1, "hud")}, {1, Ad("INTERSTITIAL", "opening")}, {200, Ad("INTERSTITIAL", "closed")}},
       kRewardOneOutcome},
  };
  // The tail decides here too: with the promotion closed at 2, or the interstitial at 200, the run
  // goes on to 132 or 330 and the unanswered request is reported.
  ExpectEach<RewardInvariants>(cases, 130);
}

// The promise breaks in two ways: an opening while another full-screen format has not closed, or a
// failedToShow whose detail says that another ad is on screen. The detail "Ad not ready" and a
// BANNER opening both pass.
TEST(FullScreenInvariant, OneAtATime) {
  const Case cases[] = {
      {"one after the other",
       {{0, Ad("INTERSTITIAL", "opening")},
        {3, Ad("INTERSTITIAL", "closed")},
        {4, Ad("OPEN_AD", "opening")},
        {6, Ad("OPEN_AD", "closed")}},
       ""},
      {"opened over another", {{0, Ad("REWARDED", "opening")}, {3, Ad("OPEN_AD", "opening")}}, kOneFullScreenAd},
      {"refused because another is on screen",
       {{0, Ad("INTERSTITIAL", "failedToShow", "Another full-screen ad is on screen")}},
       kOneFullScreenAd},
      {"refused for another reason", {{0, Ad("INTERSTITIAL", "failedToShow", "Ad not ready")}}, ""},
      {"banners do not count", {{0, Ad("REWARDED", "opening")}, {1, Ad("BANNER", "opening")}}, ""},
  };
  // No tail is needed, as this promise is broken by events and not by waiting.
  ExpectEach<FullScreenInvariant>(cases, 0);
}

}  // namespace
}  // namespace zorv

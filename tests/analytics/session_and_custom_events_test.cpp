// Play-time marks, the event lists of an object's life, and the run-long single instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analytics/analytics_manager.h"
#include "analytics/custom_events.h"
#include "analytics/zorv_session_time_manager.h"
#include "analytics_fixture.h"
#include "platform/engine/generic_singleton_class.h"

namespace zorv {
namespace {

using testing::AnalyticsFixture;

// Coarse frames: an hour of play in a few thousand frames.
class SessionTimerTest : public AnalyticsFixture {
 protected:
  // Each frame advances a quarter of a second, so the tests look at least 0.5 s, or two frames,
  // after a mark's minute rather than exactly on it.
  SessionTimerTest() : AnalyticsFixture(EngineSettings{.frameStep = 0.25}) {}
  ZorvSessionTimeManager& Make(int maxThreshold = 50, SessionTimeMethods method = SessionTimeMethods::TimedSequence) {
    GameObject& object = engine.CreateObject("SessionTimer");
    // The object stays inactive while the timer is added and set up, because the marks are built
    // from maxSessionThreshold when it is switched on. Setting the fields afterwards would leave
    // the marks of the default maximum.
    object.SetActive(false);
    auto& timer = object.AddComponent<ZorvSessionTimeManager>();
    timer.maxSessionThreshold = maxThreshold;
    timer.sessionTimeMethod = method;
    object.SetActive(true);
    return timer;
  }
  // Runs until real time reaches `seconds` since the start of the process.
  void RunUntil(double seconds) { engine.RunSeconds(seconds - engine.clock().RealTime()); }
};

TEST_F(SessionTimerTest, MarksGoOutAtTheirMinuteAndTheTimerStopsAfterTheLast) {
  ZorvSessionTimeManager& timer = Make();
  struct Case {
    double at;
    std::size_t sent;
    const char* last;
  } cases[] = {
      {119, 0, ""},
      {121.5, 1, "Session_2_Minutes"},
      {299, 1, "Session_2_Minutes"},
      {301.5, 2, "Session_5_Minutes"},
      {10 * 60 + 1.5, 3, "Session_10_Minutes"},
      {45 * 60 + 1.5, 10, "Session_45_Minutes"},
      {50 * 60 + 0.5, 11, "Session_50_Plus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    RunUntil(c.at);
    // Stops the test on a wrong count, so that back() below is never called on an empty list.
    ASSERT_EQ(app->Sent().size(), c.sent);
    if (c.sent > 0) {
      EXPECT_EQ(app->Sent().back().name, c.last);
    }
  }
  // The timer does not stop in the same moment as its last mark: it still runs half a second after
  // minute 50 and has stopped by three seconds after it. Ten more minutes then add no event.
  EXPECT_TRUE(timer.startSession);
  RunUntil(50 * 60 + 3);
  EXPECT_FALSE(timer.startSession);
  RunUntil(60 * 60);
  EXPECT_EQ(app->Sent().size(), 11u);
  EXPECT_TRUE(timer.sessionThresholds.back().isDone);
}

// A maximum between two marks is rounded down: 12 gives 2, 5 and 10, since 15 lies beyond it. With
// 60 there are thirteen marks, and the last has index 12, for which there is no name, so
// SessionThresholdName returns the number as text.
TEST_F(SessionTimerTest, TheMarksFollowTheLastMinuteConsidered) {
  struct Case {
    int max;
    std::vector<int> minutes;
    std::string lastName;
  } cases[] = {
      {12, {2, 5, 10}, "Session_10_Minutes"},
      {50, {2, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50}, "Session_50_Plus"},
      {60, {2, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    ZorvSessionTimeManager& timer = Make(c.max);
    // Read straight after Make without running a frame, so the marks must already exist once the
    // object has been switched on.
    std::vector<int> minutes;
    for (const auto& mark : timer.sessionThresholds) minutes.push_back(mark.SessionThreshold);
    EXPECT_EQ(minutes, c.minutes);
    EXPECT_EQ(SessionThresholdName(timer.sessionThresholds.back().thresholdsState), c.lastName);
    engine.Destroy(timer.gameObject());
  }
}

TEST_F(SessionTimerTest, PassedMarksGoOutOnePerEvaluationAndSurviveSceneLoads) {
  engine.AddScene("First", [](Engine&) {});
  engine.AddScene("Second", [](Engine&) {});
  engine.LoadScene("First");
  engine.RunFrame();
  RunUntil(6 * 60);  // the timer arrives late: two marks are already due
  Make(50, SessionTimeMethods::PerFrame);
  // The timer was made in the first scene and has sent nothing yet, so whatever arrives from here
  // on shows that it outlived the scene change.
  engine.LoadScene("Second");
  // Stops at the first frame that sends something, with five as the limit. The check then sees
  // that frame alone, and one more frame must bring the 5-minute mark. At six minutes the
  // 10-minute mark is not due.
  for (int i = 0; i < 5 && app->Sent().empty(); ++i) engine.RunFrame();
  EXPECT_EQ(AppNames(), (std::vector<std::string>{"Session_2_Minutes"}));
  engine.RunFrame();
  EXPECT_EQ(AppNames(), (std::vector<std::string>{"Session_2_Minutes", "Session_5_Minutes"}));
  EXPECT_EQ(engine.ActiveSceneName(), "Second");
}

// The single failure hits the 2-minute mark, which is logged and not tried again: at 302 s only
// the 5-minute event has been sent. Retrying would put Session_2_Minutes in the list as well.
TEST_F(SessionTimerTest, AFailingServiceIsLoggedAndTheMarkCountsAsDone) {
  Make();
  app->FailNext(1, "service down");
  RunUntil(122);
  EXPECT_TRUE(app->Sent().empty());
  EXPECT_EQ(LogCount("service down"), 1);
  RunUntil(302);
  EXPECT_EQ(AppNames(), std::vector<std::string>{"Session_5_Minutes"});
}

class CustomEventsTest : public AnalyticsFixture {
 protected:
  // Fills in the settings and every event list while the object is inactive, since switching it on
  // already runs the created and enabled lists. Entries added later would miss those moments.
  CustomEvents& Make(bool disable, float timeToDisable, float delay) {
    GameObject& object = engine.CreateObject("Events");
    object.SetActive(false);
    auto& ev = object.AddComponent<CustomEvents>();
    ev.DisableOrNot = disable;
    ev.TimeToDisable = timeToDisable;
    ev.DelayEventTime = delay;
    // Builds a callback that appends its label to calls. The label is kept as a pointer, which is
    // sound because every caller passes a string literal.
    auto record = [this](const char* what) { return [this, what] { calls.emplace_back(what); }; };
    ev.CreatedEvent.Add("created", record("created"));
    ev.EnabledEvent.Add("enabled", record("enabled"));
    ev.StartedEvent.Add("started", record("started"));
    ev.DisabledEvent.Add("disabled", record("disabled"));
    ev.DestroyedEvent.Add("destroyed", record("destroyed"));
    ev.EventAfterTime.Add("after", record("after"));
    ev.TriggerEnteredEvent.Add("enter", record("enter"));
    ev.TriggerStayedEvent.Add("stay", record("stay"));
    ev.TriggerExitedEvent.Add("exit", record("exit"));
    ev.OnAnimationEndEvent.Add("animation", record("animation"));
    object.SetActive(true);
    return ev;
  }
  std::vector<std::string> calls;
};

TEST_F(CustomEventsTest, TimersRunInGameTimeFromTheFirstStartOnly) {
  struct Case {
    bool disable;
    float timeToDisable, delay;
    double timeScale;
    double run;
    bool after;
    bool active;
  } cases[] = {
      {true, 2, 5, 1, 6, false, false},    // switched off at 2 s: the 5 s event never runs
      {false, 2, 5, 1, 5.2, true, true},   // no switching off
      {true, 5, 2, 1, 6, true, false},     // the event first, then off
      {false, 2, 1, 0, 3, false, true},    // a stopped clock holds both
      {false, 2, 5, 1, 4.5, false, true},  // not yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.timeToDisable) + "/" + std::to_string(c.delay) + " scale " +
                 std::to_string(c.timeScale));
    calls.clear();
    engine.clock().SetTimeScale(c.timeScale);
    CustomEvents& ev = Make(c.disable, c.timeToDisable, c.delay);
    engine.RunSeconds(c.run);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "after"), c.after ? 1 : 0);
    EXPECT_EQ(ev.gameObject().ActiveSelf(), c.active);
    // Switched on again later, the timers do not start over.
    if (!c.active) {
      calls.clear();
      ev.gameObject().SetActive(true);
      engine.RunSeconds(6);
      EXPECT_EQ(calls, std::vector<std::string>{"enabled"});
    }
    engine.Destroy(ev.gameObject());
    engine.RunFrame();
  }
}

TEST_F(CustomEventsTest, LifeMomentsAndTaggedContactsRunTheirLists) {
  // Switching off is disabled and the delayed event is set to 50 s, so neither timer can add an
  // entry to the exact lists checked below.
  CustomEvents& ev = Make(false, 5, 50);
  engine.RunFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"created", "enabled", "started"}));
  calls.clear();

  GameObject& player = engine.CreateObject("Hero");
  player.SetTag("Player");
  GameObject& enemy = engine.CreateObject("Bad");
  enemy.SetTag("Enemy");
  GameObject& self = ev.gameObject();
  for (ContactEvent e : {ContactEvent::TriggerEnter, ContactEvent::TriggerStay, ContactEvent::TriggerExit}) {
    // The enemy's contact comes first each time and must leave nothing. The final list has one
    // entry per contact kind, so only the object tagged Player counts.
    engine.DeliverContact(self, e, Contact{enemy.GetHandle()});
    engine.DeliverContact(self, e, Contact{player.GetHandle()});
  }
  ev.AnimationEndEvent();
  // Switched off before it is destroyed, so the disabled list runs first and must not run again
  // with the destruction. The frame lets the destruction finish.
  self.SetActive(false);
  engine.Destroy(self);
  engine.RunFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "stay", "exit", "animation", "disabled", "destroyed"}));
}

// Single instances.
class Jukebox : public GenericSingletonClass<Jukebox> {};

class SingletonTest : public AnalyticsFixture {};

// The second object is removed whole, not just its component, and the frame gives it time to go.
// Reading instance only looks, while Instance() makes an object when there is none, so the test
// checks both.
TEST_F(SingletonTest, ASecondCopyDestroysItselfAndTheFirstStays) {
  GameObject& first = engine.CreateObject("First");
  Jukebox& kept = first.AddComponent<Jukebox>();
  GameObject& second = engine.CreateObject("Second");
  second.AddComponent<Jukebox>();
  engine.RunFrame();
  EXPECT_EQ(Jukebox::instance.Get(), &kept);
  EXPECT_EQ(engine.FindObject("Second"), nullptr);
  EXPECT_EQ(engine.FindObject("First"), &first);
  EXPECT_EQ(Jukebox::Instance(), &kept);
}

// Asking twice must return the same object. The analytics manager is checked too, to show that the
// name comes from the type and not from this test.
TEST_F(SingletonTest, AskedBeforeAnyExistsItMakesOneNamedAfterTheType) {
  Jukebox* made = Jukebox::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().Name(), "Jukebox");
  EXPECT_EQ(Jukebox::Instance(), made);
  EXPECT_EQ(AnalyticsManager::Instance()->gameObject().Name(), "AnalyticsManager");
}

TEST_F(SingletonTest, ItSurvivesSceneLoads) {
  engine.AddScene("A", [](Engine& e) { e.CreateObject("Box").AddComponent<Jukebox>(); });
  engine.AddScene("B", [](Engine& e) { e.CreateObject("Box copy").AddComponent<Jukebox>(); });
  engine.LoadScene("A");
  engine.RunFrame();
  Jukebox* first = Jukebox::instance.Get();
  ASSERT_NE(first, nullptr);
  engine.LoadScene("B");
  // The new scene brings its own copy, which must give way to the survivor from scene A, together
  // with its object.
  engine.RunFrames(2);
  EXPECT_EQ(Jukebox::instance.Get(), first);
  EXPECT_EQ(engine.FindObject("Box copy"), nullptr);
}

// Uses no fixture because it needs two engines one after the other. The check reads instance
// rather than calling Instance(), which would make a new object and hide a leftover from the first
// engine.
TEST(SingletonProcessTest, ANewProcessStartsEmpty) {
  {
    Engine first;
    ASSERT_NE(Jukebox::Instance(), nullptr);
  }
  Engine next;
  EXPECT_FALSE(Jukebox::instance);
}

}  // namespace
}  // namespace zorv

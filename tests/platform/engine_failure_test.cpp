// One failure rule: whatever a component throws, the engine logs it at the boundary with the
// component's name and the run goes on; guards log the failed condition and return.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/engine/event_list.h"
#include "platform/engine/failure.h"

namespace zorv {
namespace {

using Strings = std::vector<std::string>;

// Throws "boom" from the one hook it is told to; counts its per-frame calls either way.
class Thrower : public Component {
 public:
  // The name has to equal one of the strings passed to Maybe below; with any other text the
  // component never throws.
  explicit Thrower(std::string hook) : hook_(std::move(hook)) {}
  int updates = 0;

 private:
  void Maybe(std::string_view hook) const {
    if (hook == hook_) throw std::runtime_error("boom");
  }
  void OnCreate() override { Maybe("OnCreate"); }
  void OnEnable() override { Maybe("OnEnable"); }
  void OnStart() override { Maybe("OnStart"); }
  void OnUpdate() override {
    // Counted before the possible throw, so a failing update is counted too.
    ++updates;
    Maybe("OnUpdate");
  }
  void OnLateUpdate() override { Maybe("OnLateUpdate"); }
  void OnFixedUpdate() override { Maybe("OnFixedUpdate"); }
  void OnOverlay() override { Maybe("OnOverlay"); }
  void OnDisable() override { Maybe("OnDisable"); }
  void OnDestroy() override { Maybe("OnDestroy"); }
  void OnApplicationPause(bool) override { Maybe("OnApplicationPause"); }
  void OnTriggerEnter(const Contact&) override { Maybe("OnTriggerEnter"); }
  std::string hook_;
};

// A well-behaved neighbour: records what reached it.
class Witness : public Component {
 public:
  int creates = 0, enables = 0, starts = 0, updates = 0, lates = 0, pauses = 0, triggers = 0;

 private:
  void OnCreate() override { ++creates; }
  void OnEnable() override { ++enables; }
  void OnStart() override { ++starts; }
  void OnUpdate() override { ++updates; }
  void OnLateUpdate() override { ++lates; }
  void OnApplicationPause(bool) override { ++pauses; }
  void OnTriggerEnter(const Contact&) override { ++triggers; }
};

// Says it was destroyed where the test can still read it.
class DestroyNote : public Component {
 public:
  // The flag lives outside the component, because the component is gone by the time the test
  // looks. It must outlive the component.
  explicit DestroyNote(bool& destroyed) : destroyed_(destroyed) {}

 private:
  void OnDestroy() override { destroyed_ = true; }
  bool& destroyed_;
};

// Holds one engine with a log capture that keeps only errors. The engine is created in the
// constructor body, when the capture already exists and can be attached at once, so errors from
// then on are recorded.
struct GameRun {
  std::optional<Engine> engine;
  testing_support::LogCapture capture{testing_support::LogCapture::Keep::Errors};
  Strings& errors = capture.lines;
  GameRun() {
    // Both steps are equal, so fixed updates keep pace with frames and OnFixedUpdate gets its turn
    // within the few frames a test runs.
    engine.emplace(EngineSettings{.frameStep = 1.0 / 60.0, .fixedStep = 1.0 / 60.0});
    capture.Listen(engine->log());
  }
  [[nodiscard]] int Count(const std::string& line) const { return capture.TimesLogged(line); }
};

TEST(EngineFailureTest, AnExceptionFromAnyHookIsLoggedAndTheRunGoesOn) {
  const Strings hooks = {"OnCreate",  "OnEnable",  "OnStart",   "OnUpdate",           "OnLateUpdate",  "OnFixedUpdate",
                         "OnOverlay", "OnDisable", "OnDestroy", "OnApplicationPause", "OnTriggerEnter"};
  for (const std::string& hook : hooks) {
    SCOPED_TRACE(hook);
    GameRun run;
    Engine& engine = *run.engine;
    GameObject& bad = engine.CreateObject("bad");
    // AddComponent has to hand back a usable reference even when the hook that throws runs while
    // the component is being added.
    Thrower& thrower = bad.AddComponent<Thrower>(hook);
    Witness& sibling = bad.AddComponent<Witness>();  // after the thrower on the same object
    bool siblingDestroyed = false;
    bad.AddComponent<DestroyNote>(siblingDestroyed);
    Witness& other = engine.CreateObject("good").AddComponent<Witness>();

    engine.RunFrames(3);
    // Pausing and resuming each reach OnApplicationPause, hence the two pauses expected of each
    // witness.
    engine.SetPaused(true);
    engine.SetPaused(false);
    // The contact goes to this one object, so the sibling sees a trigger and the witness on the
    // other object is not checked for one.
    engine.DeliverContact(bad, ContactEvent::TriggerEnter, {});
    // Gives OnDisable its turn and OnEnable a second one. Creation and start must not repeat, so
    // those counts stay at one.
    bad.SetActive(false);
    bad.SetActive(true);
    engine.RunFrames(2);
    // The thrower itself keeps being called, its neighbours get every hook.
    EXPECT_EQ(thrower.updates, 5);
    for (const Witness* w : {&sibling, &other}) {
      EXPECT_EQ(w->creates, 1);
      EXPECT_EQ(w->starts, 1);
      EXPECT_EQ(w->updates, 5);
      EXPECT_EQ(w->lates, 5);
      EXPECT_EQ(w->pauses, 2);
    }
    EXPECT_EQ(sibling.enables, 2);
    EXPECT_EQ(sibling.triggers, 1);
    // OnDestroy can fail only from here on, which is why the errors are counted after this frame.
    engine.Destroy(bad);
    engine.RunFrame();

    const std::string line = "Exception: boom in " + hook + " of Thrower on 'bad'";
    // OnUpdate fails in every frame while OnCreate fails once, so only a minimum is asked for. The
    // next check compares this count with all errors, so no other failure can slip in.
    EXPECT_GE(run.Count(line), 1) << (run.errors.empty() ? "(no error)" : run.errors.front());
    EXPECT_EQ(run.Count(line), static_cast<int>(run.errors.size())) << "only the thrower's failures";
    EXPECT_TRUE(siblingDestroyed);
    EXPECT_EQ(other.updates, 6);
    EXPECT_EQ(engine.FindObject("bad"), nullptr) << "destroyed despite a throwing hook";
  }
}

TEST(EngineFailureTest, AThrowingEventCallIsLoggedWithItsLabelAndTheNextCallsRun) {
  GameRun run;
  Strings calls;
  // The list is tied to no engine or component, yet its failures must end up in the log of the
  // running engine.
  EventList list;
  list.Add("first", [&] { calls.push_back("first"); });
  list.Add("fail", "2", [] { throw std::runtime_error("boom"); });
  list.Add("third", [&] { calls.push_back("third"); });
  // Invoked twice to show that a call that threw stays in the list and is tried again.
  list.Invoke();
  list.Invoke();
  EXPECT_EQ(calls, (Strings{"first", "third", "first", "third"}));
  // The round brackets matter: they build two copies of the line, one for each Invoke.
  EXPECT_EQ(run.errors, (Strings(2, "Exception: boom in the event call fail(2)")));
}

Sequence ThrowAfter(double seconds) {
  // Waiting first moves the throw to a later resume, so it happens inside the engine's frame and
  // not within StartSequence.
  co_await Wait(seconds);
  throw std::runtime_error("boom");
}

// Runs for as long as its owner lets it and writes through the reference, so the counter must live
// longer than the sequence.
Sequence Ticks(int& ticks) {
  for (;;) {
    co_await NextFrame();
    ++ticks;
  }
}

Sequence ThrowingPredicate() {
  // Here the condition throws and not the body of the sequence, so the failure arises while the
  // wait is being tested.
  co_await WaitUntil([]() -> bool { throw std::runtime_error("boom"); });
}

Sequence ThrowingChild() {
  co_await NextFrame();
  // The exception passes from the awaited child through its parent, and must still be logged just
  // once.
  co_await ThrowAfter(0.1);
}

TEST(EngineFailureTest, AThrowingSequenceOrDelayedCallIsLoggedAndItsOwnerKeepsWorking) {
  struct Case {
    const char* name;
    void (*start)(Component&);
    const char* line;
    int count;  // repeating delayed calls fail each time and stay
  };
  const Case cases[] = {
      {"sequence", [](Component& c) { c.StartSequence(ThrowAfter(0.1)); },
       "Exception: boom in a timed sequence of Witness on 'owner'", 1},
      {"child sequence", [](Component& c) { c.StartSequence(ThrowingChild()); },
       "Exception: boom in a timed sequence of Witness on 'owner'", 1},
      {"wait predicate", [](Component& c) { c.StartSequence(ThrowingPredicate()); },
       "Exception: boom in a timed sequence of Witness on 'owner'", 1},
      {"delayed call", [](Component& c) { c.Invoke([] { throw std::runtime_error("boom"); }, 0.1); },
       "Exception: boom in a delayed call of Witness on 'owner'", 1},
      {"repeating call", [](Component& c) { c.InvokeRepeating([] { throw std::runtime_error("boom"); }, 0.1, 0.1); },
       "Exception: boom in a delayed call of Witness on 'owner'", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun run;
    Engine& engine = *run.engine;
    Witness& owner = engine.CreateObject("owner").AddComponent<Witness>();
    int ticks = 0;
    // This frame comes before Ticks is started, so ticks stays one behind the frame count below,
    // while the owner's updates match it.
    engine.RunFrame();
    owner.StartSequence(Ticks(ticks));
    c.start(owner);
    // The repeating call is due at 0.1, 0.2, 0.3, 0.4 and 0.5, which makes five failures. Ending
    // halfway to 0.6 keeps rounding of the frame times from adding or losing one.
    engine.RunSeconds(0.55);
    EXPECT_EQ(run.Count(c.line), c.count);
    EXPECT_EQ(run.errors.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(ticks, static_cast<int>(engine.clock().FrameCount()) - 1) << "its other sequence kept running";
    EXPECT_EQ(owner.updates, static_cast<int>(engine.clock().FrameCount()));
    // Only Ticks is left. The repeating call is still pending in its case and the count is one
    // there too, so delayed calls are not part of this number.
    EXPECT_EQ(engine.scheduler().Count(), 1u) << "the failed sequence is gone";
  }
}

TEST(EngineFailureTest, AThrowingSceneBuilderLeavesWhatItBuiltAndTheGameGoesOn) {
  GameRun run;
  Engine& engine = *run.engine;
  engine.AddScene("Broken", [](Engine& e) {
    // Made before the throw, so it must survive: a failing builder is not rolled back.
    e.CreateObject("built").AddComponent<Witness>();
    throw std::runtime_error("boom");
  });
  engine.LoadScene("Broken");
  // Both frames must update the built object, so the scene has to be in place before the first of
  // them updates its components.
  engine.RunFrames(2);
  EXPECT_EQ(run.errors, (Strings{"Exception: boom in the builder of scene Broken"}));
  ASSERT_NE(engine.FindObject("built"), nullptr);
  EXPECT_EQ(engine.FindObject("built")->GetComponent<Witness>()->updates, 2);
}

int Halve(int value) {
  // For 7 the remainder is 1, so the condition is logged and -1 returned before the division is
  // reached.
  ZORV_GUARD(value % 2 == 0, -1);
  return value / 2;
}

void Note(Strings& notes, const std::string* text) {
  // Without a second argument the guard simply returns, as a void function needs. It must stand
  // before the dereference below.
  ZORV_GUARD(text != nullptr);
  notes.push_back(*text);
}

TEST(EngineFailureTest, AFailedGuardLogsTheConditionAndPlaceAndReturns) {
  GameRun run;
  EXPECT_EQ(Halve(8), 4);
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Halve(7), -1);
  Strings notes;
  const std::string hello = "hello";
  Note(notes, nullptr);
  Note(notes, &hello);
  EXPECT_EQ(notes, (Strings{"hello"}));
  ASSERT_EQ(run.errors.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // text after the last colon is left open, so edits that shift code do not break it, but moving
  // the file or rewording the condition does.
  EXPECT_EQ(run.errors[0].rfind("Guard failed: value % 2 == 0 at tests/platform/engine_failure_test.cpp:", 0), 0u)
      << run.errors[0];
  EXPECT_NE(run.errors[0].find(" (Halve)"), std::string::npos) << run.errors[0];
  EXPECT_EQ(run.errors[1].rfind("Guard failed: text != nullptr at tests/platform/engine_failure_test.cpp:", 0), 0u)
      << run.errors[1];
}

// No GameRun is made here, so the guard has no engine log to write to and must still return its
// value.
TEST(EngineFailureTest, AGuardWithoutARunningEngineStillReturns) { EXPECT_EQ(Halve(3), -1); }

}  // namespace
}  // namespace zorv

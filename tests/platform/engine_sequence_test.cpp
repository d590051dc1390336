// Timed sequences and delayed calls, driven by the simulated clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"

namespace zorv {
namespace {

// Owns sequences and delayed calls; does nothing itself.
class Host : public Component {};

// Counts live sequence locals, to see that a dropped sequence really let go of them.
struct Guard {
  // Takes a reference to the counter, which must outlive the sequence. Copying is disabled because
  // a copy would lower the count once more than it was raised.
  explicit Guard(int& counter) : live(counter) { ++live; }
  ~Guard() { --live; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  int& live;
};

class EngineSequenceTest : public ::testing::Test {
 protected:
  // The constructor body runs after all members are built, so the log can be used here although
  // `engine` is declared last. That position also makes the engine go first at teardown, while
  // `steps` and `live`, which its sequences refer to, still exist.
  EngineSequenceTest() { capture.Listen(engine.log()); }
  [[nodiscard]] std::uint64_t Frame() { return engine.clock().FrameCount(); }

  std::vector<std::string> steps;
  testing_support::LogCapture capture{testing_support::LogCapture::Keep::Errors};
  std::vector<std::string>& errors = capture.lines;
  int live = 0;
  // One physics step in every frame after the first.
  Engine engine{EngineSettings{.frameStep = 1.0 / 60.0, .fixedStep = 1.0 / 60.0}};
};

// Starts a probe sequence from a chosen phase of a chosen frame and notes when it comes back.
class Starter : public Component {
 public:
  Starter(std::string phase, bool nextFrame, std::uint64_t frame)
      : from(std::move(phase)), useNextFrame(nextFrame), atFrame(frame) {}

  // Starts the probe once. A startFrame of 0 means not started yet, which works because the test
  // starts no probe in frame 0.
  void Go() {
    if (startFrame != 0) return;
    startFrame = Now();
    StartSequence(Probe());
  }

  std::string from;
  bool useNextFrame;
  std::uint64_t atFrame;
  std::uint64_t startFrame = 0;
  std::uint64_t resumeFrame = 0;

 private:
  [[nodiscard]] std::uint64_t Now() const { return engine().clock().FrameCount(); }
  // Matches the hooks' own phase names. "between frames", "sequence" and "end of frame" match no
  // hook, so for those the test calls Go itself.
  void At(std::string_view phase) {
    if (from == phase && Now() == atFrame) Go();
  }
  // Runs up to its wait inside StartSequence, so the wait is asked for in the very phase that
  // called Go.
  Sequence Probe() {
    if (useNextFrame) {
      co_await NextFrame();
    } else {
      co_await Wait(0);
    }
    resumeFrame = Now();
  }
  void OnStart() override { At("start"); }
  void OnFixedUpdate() override { At("fixed"); }
  void OnUpdate() override { At("update"); }
  void OnLateUpdate() override { At("late"); }
  void OnOverlay() override { At("overlay"); }
};

// Brings `fn` into the phase where sequences are resumed, in the first frame that reaches `frame`.
// `fn` is taken by value so that the sequence holds its own copy across the wait.
Sequence WhenFrame(Engine& e, std::uint64_t frame, std::function<void()> fn) {
  co_await WaitUntil([&e, frame] { return e.clock().FrameCount() >= frame; });
  fn();
}

// Checks the frame again after each end-of-frame wait, so `fn` runs in that last phase. If `frame`
// has already been reached, it runs at once, inside StartSequence.
Sequence AtEndOfFrame(Engine& e, std::uint64_t frame, std::function<void()> fn) {
  while (e.clock().FrameCount() < frame) co_await EndOfFrame();
  fn();
}

// Whichever phase asks, the probe must come back in the following frame, neither later in the same
// one nor two frames on.
TEST_F(EngineSequenceTest, ZeroWaitAndNextFrameLastExactlyOneFrameWhereverTheyStart) {
  const std::vector<std::string> phases{"between frames", "start", "fixed",   "update",
                                        "sequence",       "late",  "overlay", "end of frame"};
  for (bool nextFrame : {false, true}) {
    for (const std::string& phase : phases) {
      SCOPED_TRACE(std::string(nextFrame ? "NextFrame" : "Wait(0)") + " from " + phase);
      GameObject& o = engine.CreateObject("o");
      // In the first round Frame() is 0, so `at` is 3: two frames run, the Starter is added in
      // between, and the next frame is 3. Adding it that late lets its start hook fall in the
      // chosen frame.
      const std::uint64_t at = Frame() + 3;
      engine.RunFrames(2);
      Starter& s = o.AddComponent<Starter>(phase, nextFrame, at);
      if (phase == "sequence") s.StartSequence(WhenFrame(engine, at, [&s] { s.Go(); }));
      if (phase == "end of frame") s.StartSequence(AtEndOfFrame(engine, at, [&s] { s.Go(); }));
      engine.RunFrame();
      if (phase == "between frames") s.Go();
      // More frames than needed, so a late resume shows up as a wrong frame number and not as a
      // missing one.
      engine.RunFrames(3);

      ASSERT_NE(s.startFrame, 0u);
      EXPECT_EQ(s.resumeFrame, s.startFrame + 1);
      engine.Destroy(o);
      engine.RunFrame();
    }
  }
}

// The prefix tells which kind of wait ended.
Sequence Sleep(std::vector<std::string>& steps, double seconds, bool realtime, const Clock& clock) {
  if (realtime) {
    co_await WaitRealtime(seconds);
  } else {
    co_await Wait(seconds);
  }
  steps.push_back((realtime ? "real " : "game ") + std::to_string(clock.RealTime()));
}

// At a scale of 0.0001 the realtime wait ends between 0.9 and 1.1 s. The 61.1 s run at that scale
// add only about 0.006 s of game time, so the other wait must still be pending until the scale is
// back at 1.
TEST_F(EngineSequenceTest, GameTimeWaitStandsStillAtATinyTimeScaleWhileRealtimeWaitRuns) {
  Host& h = engine.CreateObject("o").AddComponent<Host>();
  engine.RunFrame();
  engine.clock().SetTimeScale(0.0001);
  h.StartSequence(Sleep(steps, 1.0, false, engine.clock()));
  h.StartSequence(Sleep(steps, 1.0, true, engine.clock()));
  engine.RunSeconds(0.9);
  EXPECT_TRUE(steps.empty());
  engine.RunSeconds(0.2);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].substr(0, 5), "real ");
  engine.RunSeconds(60);
  EXPECT_EQ(steps.size(), 1u);

  engine.clock().SetTimeScale(1);
  // Slightly more than the roughly 0.994 s of game time still missing from the one second wait.
  engine.RunSeconds(1.05);
  EXPECT_EQ(steps.size(), 2u);
}

TEST_F(EngineSequenceTest, WaitUntilResumesInTheFrameItsConditionHolds) {
  Host& h = engine.CreateObject("o").AddComponent<Host>();
  bool ready = false;
  std::uint64_t resumed = 0;
  // The lambda captures nothing and takes its data as parameters. A coroutine's parameters live in
  // its own frame, but captures stay in the lambda object, which here is a temporary gone after
  // this statement, while the sequence is still waiting.
  h.StartSequence([](bool& flag, std::uint64_t& out, Engine& e) -> Sequence {
    co_await WaitUntil([&flag] { return flag; });
    out = e.clock().FrameCount();
  }(ready, resumed, engine));
  engine.RunFrames(5);
  EXPECT_EQ(resumed, 0u);
  // Set by a per-frame call of frame 6: the same frame's due phase sees it.
  class Setter : public Component {
   public:
    explicit Setter(bool& f) : flag(f) {}
    bool& flag;

   private:
    // Created after frame 5, so this first runs in frame 6, before that frame's sequences are
    // resumed.
    void OnUpdate() override { flag = true; }
  };
  engine.CreateObject("setter").AddComponent<Setter>(ready);
  engine.RunFrame();
  EXPECT_EQ(resumed, 6u);
}

Sequence Grandchild(std::vector<std::string>& steps, int& live) {
  Guard g(live);
  steps.push_back("grandchild");
  co_await Wait(0.2);
  steps.push_back("grandchild done");
}

// Its guard stays alive while the grandchild runs, so `live` shows how deep the nesting is at that
// moment.
Sequence Child(std::vector<std::string>& steps, int& live) {
  Guard g(live);
  steps.push_back("child");
  co_await Wait(0.1);
  co_await Grandchild(steps, live);
  steps.push_back("child done");
}

Sequence Parent(std::vector<std::string>& steps, int& live, const Clock& clock) {
  Guard g(live);
  steps.push_back("parent");
  co_await Child(steps, live);
  // Game time in hundredths, rounded so that small floating point drift does not matter: 0.3 gives
  // 30.5, which is cut to 30.
  steps.push_back("parent resumed at " + std::to_string(static_cast<int>(clock.Time() * 100 + 0.5)));
}

TEST_F(EngineSequenceTest, AwaitedChildSequenceRunsInsideItsParent) {
  Host& h = engine.CreateObject("o").AddComponent<Host>();
  engine.RunFrame();
  SequenceId id = h.StartSequence(Parent(steps, live, engine.clock()));
  // StartSequence has already run the parent into its child and up to the child's first wait, so
  // two guards are alive before another frame passes.
  EXPECT_EQ(steps, (std::vector<std::string>{"parent", "child"}));
  EXPECT_EQ(live, 2);
  // The waits add up to 0.1 + 0.2 = 0.3 s, so the sequence is still running at 0.25 and finished
  // at 0.35.
  engine.RunSeconds(0.25);
  EXPECT_TRUE(engine.scheduler().IsRunning(id));
  engine.RunSeconds(0.1);

  EXPECT_EQ(steps, (std::vector<std::string>{"parent", "child", "grandchild", "grandchild done", "child done",
                                             "parent resumed at 30"}));
  EXPECT_EQ(live, 0);
  EXPECT_FALSE(engine.scheduler().IsRunning(id));
}

// Waits, runs `midway`, then waits inside a child; nothing after the child should ever run
// once the sequence has been dropped.
Sequence Droppable(std::vector<std::string>& steps, int& live, std::function<void()> midway) {
  Guard g(live);
  co_await Wait(0.1);
  // When `midway` drops the sequence, control still returns here and the body goes on to its next
  // wait, so the drop has to work on a sequence that is currently running. `midway` is empty in
  // the cases that drop from outside.
  if (midway) midway();
  co_await [](std::vector<std::string>& s, int& l) -> Sequence {
    Guard inner(l);
    co_await Wait(0.5);
    s.push_back("child resumed");
  }(steps, live);
  steps.push_back("parent resumed");
}

// Covers drops made from outside, while the sequence waits in its child, and from within its own
// body. Either way the locals of parent and child must be released and neither may push its step.
TEST_F(EngineSequenceTest, DroppedSequenceIsNeverResumedAndReleasesItsLocals) {
  struct Case {
    const char* name;
    bool fromInside;  // the sequence itself does it, midway
    std::function<void(GameObject& parent, GameObject& o, Host& h)> drop;
  };
  const std::vector<Case> cases{
      {"object deactivated", false, [](GameObject&, GameObject& o, Host&) { o.SetActive(false); }},
      {"parent deactivated", false, [](GameObject& p, GameObject&, Host&) { p.SetActive(false); }},
      {"object destroyed", false, [this](GameObject&, GameObject& o, Host&) { engine.Destroy(o); }},
      {"component destroyed", false, [this](GameObject&, GameObject&, Host& h) { engine.Destroy(h); }},
      {"deactivates its own object", true, [](GameObject&, GameObject& o, Host&) { o.SetActive(false); }},
      {"destroys its own object", true, [this](GameObject&, GameObject& o, Host&) { engine.Destroy(o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    steps.clear();
    GameObject& parent = engine.CreateObject("parent");
    GameObject& o = engine.CreateObject("o", &parent);
    Host& h = o.AddComponent<Host>();
    // Some cases destroy the object, so later steps go through handles and skip what no longer
    // exists.
    Handle<GameObject> parentHandle = parent.GetHandle(), objectHandle = o.GetHandle();
    engine.RunFrame();
    std::function<void()> midway;
    if (c.fromInside) midway = [&] { c.drop(parent, o, h); };
    SequenceId id = h.StartSequence(Droppable(steps, live, midway));
    // Past the first wait of 0.1 s but well inside the child's 0.5 s, so an outside drop finds
    // both guards alive.
    engine.RunSeconds(0.2);
    if (!c.fromInside) c.drop(parent, o, h);
    engine.RunFrame();

    EXPECT_EQ(live, 0);
    EXPECT_FALSE(engine.scheduler().IsRunning(id));
    // Activating the object again must not bring the dropped sequence back, and the two seconds
    // that follow would expose it if it did.
    if (parentHandle) parentHandle->SetActive(true);
    if (objectHandle) objectHandle->SetActive(true);
    engine.RunSeconds(2);
    EXPECT_EQ(steps, std::vector<std::string>{});
    if (parentHandle) engine.Destroy(*parentHandle);
    engine.RunFrame();
  }
}

// The exception must not escape RunSeconds or resume the parent. It ends parent and child
// together, releases the parent's guard and is logged once with its text.
TEST_F(EngineSequenceTest, ExceptionInAChildSequenceEndsTheWholeSequence) {
  Host& h = engine.CreateObject("o").AddComponent<Host>();
  engine.RunFrame();
  SequenceId id = h.StartSequence([](std::vector<std::string>& s, int& l) -> Sequence {
    Guard g(l);
    co_await []() -> Sequence {
      co_await Wait(0.1);
      throw std::runtime_error("boom");
    }();
    s.push_back("parent resumed");
    co_await Wait(1);
    s.push_back("parent done");
  }(steps, live));
  // Longer than the 0.1 s and 1 s waits together, so a parent that wrongly carried on would have
  // pushed both of its steps.
  engine.RunSeconds(2);

  EXPECT_EQ(steps, std::vector<std::string>{});
  EXPECT_EQ(live, 0);
  EXPECT_FALSE(engine.scheduler().IsRunning(id));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

// ---- delayed calls ----------------------------------------------------------

TEST_F(EngineSequenceTest, InvokeRunsOnceAfterItsDelayInGameTime) {
  Host& h = engine.CreateObject("o").AddComponent<Host>();
  engine.RunFrame();
  std::vector<double> at;
  h.Invoke([&] { at.push_back(engine.clock().Time()); }, 0.5);
  EXPECT_TRUE(h.IsInvoking());
  engine.RunSeconds(2);

  ASSERT_EQ(at.size(), 1u);
  // Half a second is 30 steps of 1/60, so the call falls on a frame. Game time is still 0 after
  // the first frame, which makes the delay and the clock reading equal.
  EXPECT_NEAR(at[0], 0.5, 1e-6);
  EXPECT_FALSE(h.IsInvoking());
}

TEST_F(EngineSequenceTest, InvokeRepeatingKeepsItsRateUntilCancelled) {
  Host& h = engine.CreateObject("o").AddComponent<Host>();
  engine.RunFrame();
  std::vector<double> at;
  h.InvokeRepeating([&] { at.push_back(engine.clock().Time()); }, 0.1, 0.25);
  engine.RunSeconds(1.0);

  // Due at 0.1, 0.35, 0.6 and 0.85 s; the fifth, at 1.1, lies outside the second that was run.
  ASSERT_EQ(at.size(), 4u);
  // Due times are worked out from the first call and not from the previous one, so lateness that
  // adds up from call to call would fail here.
  for (std::size_t i = 0; i < at.size(); ++i) {
    SCOPED_TRACE(i);
    // Within one frame of its due time.
    EXPECT_GE(at[i], 0.1 + 0.25 * static_cast<double>(i) - 1e-6);
    EXPECT_LT(at[i], 0.1 + 0.25 * static_cast<double>(i) + engine.settings().frameStep);
  }
  h.CancelInvoke();
  EXPECT_FALSE(h.IsInvoking());
  // Would have held the calls due from 1.1 s on, had the cancel not worked.
  engine.RunSeconds(1.0);
  EXPECT_EQ(at.size(), 4u);
}

TEST_F(EngineSequenceTest, DelayedCallsEndWithTheirComponent) {
  engine.AddScene("Elsewhere", [](Engine&) {});
  struct Case {
    const char* name;
    std::function<void(Host&)> end;
  };
  const std::vector<Case> cases{
      {"component destroyed", [this](Host& h) { engine.Destroy(h); }},
      {"object destroyed", [this](Host& h) { engine.Destroy(h.gameObject()); }},
      {"scene replaced", [this](Host&) { engine.LoadScene("Elsewhere"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host& h = engine.CreateObject("o").AddComponent<Host>();
    engine.RunFrame();
    // The calls write to these locals by reference, so they must have stopped before this round of
    // the loop ends.
    int once = 0, repeated = 0;
    h.Invoke([&] { ++once; }, 0.5);
    h.InvokeRepeating([&] { ++repeated; }, 0.05, 0.05);
    // Long enough for the repeating call to fire, but short of the single call's 0.5 s, so that
    // one must be dropped while pending.
    engine.RunSeconds(0.2);
    ASSERT_GT(repeated, 0);
    c.end(h);
    engine.RunFrame();  // the component may still be called in the frame it goes away
    const int afterEnd = repeated;
    engine.RunSeconds(1);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, afterEnd);
  }
}

// Owners keep their sequences and calls apart: ends in any order leave exactly the rest.
TEST_F(EngineSequenceTest, SequencesAndCallsEndingInAnyOrderLeaveTheirOwnersTheRest) {
  Host& a = engine.CreateObject("a").AddComponent<Host>();
  Host& b = engine.CreateObject("b").AddComponent<Host>();
  engine.RunFrame();
  // The name is taken by value so that it lives in the sequence; a reference to the temporary
  // string passed in would dangle after the first wait.
  auto waitFor = [](double s, std::vector<std::string>& out, std::string name) -> Sequence {
    co_await Wait(s);
    out.push_back(std::move(name));
  };
  std::vector<SequenceId> ids;
  for (int i = 0; i < 6; ++i) {
    // Waits run from 0.6 s for a0 down to 0.1 s for a5, so they end in the reverse of the order
    // they were started.
    ids.push_back(a.StartSequence(waitFor(0.1 * (6 - i), steps, "a" + std::to_string(i))));
    b.StartSequence(waitFor(0.05, steps, "b" + std::to_string(i)));
  }
  a.StopSequence(ids[2]);  // one from the middle of the owner's list
  a.StopSequence(ids[5]);  // and its newest
  std::vector<int> fired;
  // Due at 0.4, 0.3, 0.2 and 0.1 s, so call 0 is the one still pending after 0.35 s.
  for (int i = 0; i < 4; ++i) a.Invoke([&fired, i] { fired.push_back(i); }, 0.1 * (4 - i));
  b.Invoke([&fired] { fired.push_back(9); }, 10);
  engine.RunSeconds(0.35);  // a4, a3 and the calls 3, 2, 1 end; b's sequences all end
  EXPECT_EQ(fired, (std::vector<int>{3, 2, 1}));
  // Just a0 and a1 are left. The pending calls of both owners are not part of this count, which is
  // also why it can be 0 at the end while b's call is outstanding.
  EXPECT_EQ(engine.scheduler().Count(), 2u);
  a.StopAllSequences();
  a.CancelInvoke();
  EXPECT_FALSE(a.IsInvoking());
  EXPECT_TRUE(b.IsInvoking());
  // Runs past the times at which a0, a1 and call 0 were due, so the lists checked next show that
  // stopping them held.
  engine.RunSeconds(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"b0", "b1", "b2", "b3", "b4", "b5", "a4", "a3"}));
  EXPECT_EQ(fired, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(engine.scheduler().Count(), 0u);
}

// A next-frame wait asked in a frame's per-frame calls comes back after the ones the
// sequences phase of that frame asks again, as it always has.
TEST_F(EngineSequenceTest, NextFrameWaitsComeBackInTheOrderTheyWereAsked) {
  class Late : public Component {
   public:
    std::vector<std::string>* out = nullptr;
    bool go = false;

   private:
    void OnUpdate() override {
      if (!go) return;
      // Cleared so that a single sequence is started, from the update of the first frame after the
      // test sets the flag.
      go = false;
      StartSequence([](std::vector<std::string>& o) -> Sequence {
        for (;;) {
          co_await NextFrame();
          o.push_back("late");
        }
      }(*out));
    }
  };
  Host& h = engine.CreateObject("o").AddComponent<Host>();
  Late& late = engine.CreateObject("late").AddComponent<Late>();
  late.out = &steps;
  engine.RunFrame();
  auto loop = [](std::vector<std::string>& o, std::string name) -> Sequence {
    for (;;) {
      co_await Wait(0);
      o.push_back(name);
    }
  };
  h.StartSequence(loop(steps, "first"));
  h.StartSequence(loop(steps, "second"));
  late.go = true;
  engine.RunFrames(3);
  // The first frame gives just "first" and "second", because "late" asks for its wait during that
  // frame's update. The next two frames give all three, with "late" last.
  EXPECT_EQ(steps, (std::vector<std::string>{"first", "second", "first", "second", "late", "first", "second", "late"}));
}

// Frame waits of many sequences come back in start order while their lists grow in the
// middle of a walk, and one stopped by an earlier one in the same walk is not resumed.
TEST_F(EngineSequenceTest, ManyFrameWaitsKeepTheirOrderAsTheirListsGrow) {
  Host& h = engine.CreateObject("h").AddComponent<Host>();
  engine.RunFrame();
  const int count = 300;
  bool stop = false;
  std::vector<int> order;
  std::vector<SequenceId> ids;
  auto loop = [](std::vector<int>& out, Host& host, std::vector<SequenceId>& all, const bool& stopNext,
                 int i) -> Sequence {
    for (;;) {
      co_await NextFrame();
      out.push_back(i);
      // The flag and the id list are references, so a sequence sees the value set for the current
      // pass and the complete list, although the list was still being filled when it started.
      if (i == 100 && stopNext) host.StopSequence(all[101]);
      co_await EndOfFrame();
      out.push_back(1000 + i);
    }
  };
  for (int i = 0; i < count; ++i) ids.push_back(h.StartSequence(loop(order, h, ids, stop, i)));
  std::vector<int> expected;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "all" : "one stopped mid-walk");
    stop = pass == 1;
    order.clear();
    engine.RunFrame();
    expected.clear();
    for (int base : {0, 1000})
      for (int i = 0; i < count; ++i)
        if (!stop || i != 101) expected.push_back(base + i);
    EXPECT_EQ(order, expected);
  }
  EXPECT_EQ(engine.scheduler().Count(), static_cast<std::size_t>(count - 1));
  EXPECT_FALSE(engine.scheduler().IsRunning(ids[101]));
}

}  // namespace
}  // namespace zorv

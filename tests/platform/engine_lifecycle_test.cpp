// Lifecycle of components and the order of one frame, watched through a recording component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"

namespace zorv {
namespace {

// Pins down when component hooks run, by having test components write what happens to them into a
// shared journal and comparing that journal with hand-worked lists. Each note carries the clock's
// frame count and time, so a call made between two RunFrame calls bears the number of the frame
// that ran last. Recorder writes a note for each hook and then calls the test's own callback,
// which is how the tests create, destroy, deactivate or throw in the middle of a frame. The small
// sequences do the same from the sequence and end-of-frame phases. The fixture owns both the
// journal and the engine, and tests look at the journal after running a known number of frames, so
// adding or removing a RunFrame shifts the expected numbers.
struct Note {
  std::string who;
  std::string what;
  std::uint64_t frame = 0;
  double time = 0;
};

struct Journal {
  std::vector<Note> notes;

  // "what@frame" for one recorder, optionally only some hooks.
  [[nodiscard]] std::vector<std::string> Of(std::string_view who,
                                            std::initializer_list<std::string_view> only = {}) const {
    std::vector<std::string> out;
    for (const Note& n : notes) {
      if (n.who != who) continue;
      // An empty filter counts as wanting every hook, so Of("r") compared with an empty list
      // proves that the recorder received no hook whatsoever.
      bool wanted = only.size() == 0;
      for (std::string_view w : only) wanted = wanted || n.what == w;
      if (wanted) out.push_back(n.what + "@" + std::to_string(n.frame));
    }
    return out;
  }
  // "who.what" of everything recorded in one frame.
  [[nodiscard]] std::vector<std::string> InFrame(std::uint64_t frame) const {
    std::vector<std::string> out;
    for (const Note& n : notes)
      if (n.frame == frame) out.push_back(n.who + "." + n.what);
    return out;
  }
  // Returns the first match in recording order, or null. The pointer goes into the vector, so it
  // is good only until the next note is added or the journal is cleared; use it before running
  // more frames.
  [[nodiscard]] const Note* Find(std::string_view who, std::string_view what) const {
    for (const Note& n : notes)
      if (n.who == who && n.what == what) return &n;
    return nullptr;
  }
};

// Records every hook it receives; `onHook` lets a test act from inside a given hook.
class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

  std::function<void(Recorder&, std::string_view hook)> onHook;

  // Public so that sequences can write "seq" and "eof" through the same path as the hooks. Those
  // names reach onHook too, so a callback has to test the hook name before acting.
  void Put(std::string what) {
    const Clock& c = engine().clock();
    // The note goes in before the callback runs. Whatever the callback causes is therefore listed
    // after its cause, and a callback that throws still leaves its note behind.
    journal_.notes.push_back({name_, what, c.FrameCount(), c.Time()});
    if (onHook) onHook(*this, what);
  }
  [[nodiscard]] std::uint64_t Frame() const { return engine().clock().FrameCount(); }

 private:
  void OnCreate() override { Put("create"); }
  void OnEnable() override { Put("enable"); }
  void OnStart() override { Put("start"); }
  void OnFixedUpdate() override { Put("fixed"); }
  void OnUpdate() override { Put("update"); }
  void OnLateUpdate() override { Put("late"); }
  void OnOverlay() override { Put("overlay"); }
  void OnDisable() override { Put("disable"); }
  void OnDestroy() override { Put("destroy"); }

  Journal& journal_;
  std::string name_;
};

// Deactivates its own object as soon as it is created.
class Deactivator : public Component {
  void OnCreate() override { gameObject().SetActive(false); }
};

// Calls fn at the end of the given frame, provided it is started in an earlier one: started at
// count 2 for frame 3, it waits once and finds 3 < 3 false. If the frame has already come, the
// loop is skipped and fn runs wherever the sequence happens to be. The engine is held by reference
// and has to outlive the sequence, while fn is a copy kept in the coroutine.
Sequence AtEndOfFrame(Engine& e, std::uint64_t frame, std::function<void()> fn) {
  while (e.clock().FrameCount() < frame) co_await EndOfFrame();
  fn();
}

// Counterpart of AtEndOfFrame that resumes through a WaitUntil condition, so fn runs in the
// ordinary sequence phase. The comparison is >= so that a wait first checked after the wanted
// frame still finishes.
Sequence InDuePhase(Engine& e, std::uint64_t frame, std::function<void()> fn) {
  co_await WaitUntil([&e, frame] { return e.clock().FrameCount() >= frame; });
  fn();
}

// Waits before it records, so a sequence begun in a start hook leaves no "seq" in that first
// frame. It has no end of its own and keeps a reference to the recorder.
Sequence TickEveryFrame(Recorder& r) {
  for (;;) {
    co_await Wait(0);
    r.Put("seq");
  }
}

// Also waits first, but the end of the starting frame is still ahead at that point, so its first
// "eof" falls in the very frame that started it.
Sequence TickAtEndOfFrame(Recorder& r) {
  for (;;) {
    co_await EndOfFrame();
    r.Put("eof");
  }
}

class EngineLifecycleTest : public ::testing::Test {
 protected:
  // Declared before the engine, so it is destroyed after it: the recorders living in the engine
  // hold a reference to this journal.
  Journal journal;
  // One physics step per frame keeps fixed calls predictable.
  Engine engine{EngineSettings{.frameStep = 1.0 / 60.0, .fixedStep = 1.0 / 60.0}};

  // The name given here is what the journal is searched by and need not match the object's name.
  // Two live recorders with the same name would have their notes mixed in Of.
  Recorder& Add(GameObject& o, std::string name) { return o.AddComponent<Recorder>(journal, std::move(name)); }
};

TEST_F(EngineLifecycleTest, HooksFollowTheObjectsLife) {
  GameObject& o = engine.CreateObject("o");
  Add(o, "a");
  engine.RunFrames(2);
  o.SetActive(false);
  engine.RunFrame();
  o.SetActive(true);
  engine.RunFrame();
  engine.Destroy(o);
  engine.RunFrame();

  // The two frames run as 1 and 2, so switching off before frame 3 gives disable@2, and switching
  // on after it gives enable@3. Frame 3 itself leaves no note. There is no second start after
  // reactivation, and the destroy asked for after frame 4 still lets update@5 happen before
  // disable@5 and destroy@5.
  EXPECT_EQ(journal.Of("a", {"create", "enable", "start", "update", "disable", "destroy"}),
            (std::vector<std::string>{"create@0", "enable@0", "start@1", "update@1", "update@2", "disable@2",
                                      "enable@3", "update@4", "update@5", "disable@5", "destroy@5"}));
}

TEST_F(EngineLifecycleTest, ComponentsAddedDuringAFrameStartBeforeTheirFirstCallOfTheNextFrame) {
  // "fixed", "update", "late" and "overlay" are compared directly with Recorder's hook names
  // further down, so they must be spelt the same. The other three each have their own branch.
  const std::vector<std::string> phases{"fixed",   "update",       "sequence",    "late",
                                        "overlay", "end of frame", "destroy hook"};
  for (const std::string& phase : phases) {
    SCOPED_TRACE(phase);
    journal.notes.clear();
    GameObject& host = engine.CreateObject("host");
    Recorder& spawner = Add(host, "spawner");
    engine.RunFrames(2);
    // The clock runs on from one phase to the next, so the frame is worked out from the current
    // count: it is the first of the two frames run below.
    const std::uint64_t frame = spawner.Frame() + 1;
    auto spawn = [&] { Add(engine.CreateObject("newborn"), "n"); };
    // The flag and the frame check together give exactly one newborn, even if the hook is called
    // again in that frame. The lambda is mutable and copied into the callback, so the flag that
    // counts is the callback's own copy.
    auto spawnOnce = [spawn, frame, done = false](Recorder& r) mutable {
      if (!done && r.Frame() == frame) {
        done = true;
        spawn();
      }
    };
    if (phase == "sequence") {
      spawner.StartSequence(InDuePhase(engine, frame, spawn));
    } else if (phase == "end of frame") {
      spawner.StartSequence(AtEndOfFrame(engine, frame, spawn));
    } else if (phase == "destroy hook") {
      Recorder& victim = Add(engine.CreateObject("victim"), "victim");
      victim.onHook = [spawnOnce](Recorder& r, std::string_view hook) mutable {
        if (hook == "destroy") spawnOnce(r);
      };
      // Asked for between frames, so the victim's destroy hook comes at the end of the next frame,
      // which is the one spawnOnce waits for.
      engine.Destroy(victim.gameObject());
    } else {
      spawner.onHook = [spawnOnce, phase](Recorder& r, std::string_view hook) mutable {
        if (hook == phase) spawnOnce(r);
      };
    }
    engine.RunFrames(2);

    const std::string f = std::to_string(frame), next = std::to_string(frame + 1);
    std::vector<std::string> first = journal.Of("n");
    // Only the first five notes matter, as the newborn goes on recording until the second frame
    // ends. Taking the smaller size keeps resize from padding a short list with empty strings, so
    // a missing hook shows up plainly in the failure.
    first.resize(std::min<std::size_t>(first.size(), 5));
    EXPECT_EQ(first, (std::vector<std::string>{"create@" + f, "enable@" + f, "start@" + next, "fixed@" + next,
                                               "update@" + next}));
    engine.Destroy(host);
    // The newborn is a root of its own and does not go with the host. Left alive, it would keep
    // writing notes as "n" into the next phase's list.
    if (GameObject* n = engine.FindObject("newborn")) engine.Destroy(*n);
    engine.RunFrame();
  }
}

TEST_F(EngineLifecycleTest, InactiveObjectsComponentsAreCreatedOnlyWhenItFirstBecomesActive) {
  struct Case {
    const char* name;
    std::function<GameObject*()> build;  // returns the object to activate later
  };
  // The Deactivator is added before the recorder, so its create hook switches the object off
  // before the recorder's turn to be created.
  engine.resources().Register("Sibling", [this](GameObject& o) {
    o.AddComponent<Deactivator>();
    Add(o, "r");
  });
  engine.resources().Register("InactiveChild", [this](GameObject& o) {
    GameObject& child = o.AddChild("child");
    child.SetActive(false);
    Add(child, "r");
  });
  const std::vector<Case> cases{
      {"created inactive",
       [this] {
         GameObject& o = engine.CreateObject("o");
         o.SetActive(false);
         Add(o, "r");
         return &o;
       }},
      {"child of an inactive parent",
       [this] {
         GameObject& parent = engine.CreateObject("parent");
         parent.SetActive(false);
         Add(engine.CreateObject("child", &parent), "r");
         return &parent;
       }},
      {"deactivated by a sibling's create hook in a template", [this] { return engine.Instantiate("Sibling"); }},
      {"inactive child in a template", [this] { return engine.Instantiate("InactiveChild")->FindChild("child"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.notes.clear();
    GameObject* later = c.build();
    ASSERT_NE(later, nullptr);
    engine.RunFrames(2);
    // Two whole frames have passed, and still not even a create note may exist.
    EXPECT_EQ(journal.Of("r"), std::vector<std::string>{});

    const std::string f = std::to_string(engine.clock().FrameCount());
    const std::string next = std::to_string(engine.clock().FrameCount() + 1);
    later->SetActive(true);
    engine.RunFrame();
    // Activating between frames stamps create and enable with the count already reached, f, while
    // start waits for the frame that follows.
    EXPECT_EQ(journal.Of("r", {"create", "enable", "start"}),
              (std::vector<std::string>{"create@" + f, "enable@" + f, "start@" + next}));
    // The object activated may be a child, as in the last template case. Destroying from the root
    // clears the whole tree, so no recorder named "r" is left to write into the next case.
    GameObject* root = later;
    while (root->Parent()) root = root->Parent();
    engine.Destroy(*root);
    engine.RunFrame();
  }
}

TEST_F(EngineLifecycleTest, DestroyingATreeDisablesThenDestroysEachCreatedComponentOnce) {
  GameObject& root = engine.CreateObject("root");
  Add(root, "root");
  GameObject& child = engine.CreateObject("child", &root);
  Add(child, "child");
  GameObject& asleep = engine.CreateObject("asleep", &child);
  // Switched off before the component is added; the other way round, the recorder would have been
  // created and would owe a destroy hook.
  asleep.SetActive(false);
  Add(asleep, "never created");
  GameObject& dozing = engine.CreateObject("dozing", &root);
  Add(dozing, "deactivated");
  auto childHandle = child.GetHandle();
  engine.RunFrame();
  dozing.SetActive(false);
  engine.RunFrame();
  engine.Destroy(root);
  engine.RunFrame();

  const std::initializer_list<std::string_view> ends{"disable", "destroy"};
  // Destroy is asked for after frame 2 and carried out in frame 3. The dozing object was already
  // disabled after frame 1, so it gets only its destroy there and no second disable. The sleeping
  // one was never created and gets neither.
  EXPECT_EQ(journal.Of("root", ends), (std::vector<std::string>{"disable@3", "destroy@3"}));
  EXPECT_EQ(journal.Of("child", ends), (std::vector<std::string>{"disable@3", "destroy@3"}));
  EXPECT_EQ(journal.Of("deactivated", ends), (std::vector<std::string>{"disable@1", "destroy@3"}));
  EXPECT_EQ(journal.Of("never created"), std::vector<std::string>{});
  EXPECT_FALSE(childHandle);
}

TEST_F(EngineLifecycleTest, DestroyHookRunsAtTheEndOfTheAskingFrameOrAfterTheDelay) {
  for (double delay : {0.0, 0.5}) {
    SCOPED_TRACE(delay);
    journal.notes.clear();
    Recorder& asker = Add(engine.CreateObject("asker"), "asker");
    GameObject& target = engine.CreateObject("target");
    Add(target, "target");
    engine.RunFrames(2);
    const std::uint64_t askFrame = asker.Frame() + 1;
    // The time the clock will show during the asking frame, one step after the present. The delay
    // counts from there.
    const double askTime = engine.clock().Time() + engine.settings().frameStep;
    asker.onHook = [&, askFrame, delay](Recorder& r, std::string_view hook) {
      // The frame check keeps the request to a single one. It also matters in the cleanup frame
      // below, when the asker still updates but the target is already gone.
      if (hook == "update" && r.Frame() == askFrame) engine.Destroy(target, delay);
    };
    engine.RunSeconds(1.0);

    const Note* destroyed = journal.Find("target", "destroy");
    ASSERT_NE(destroyed, nullptr);
    // A delay of 0.5 is 30 frames of 1/60, and the tolerance is far smaller than one frame, so
    // being a single frame early or late fails.
    EXPECT_NEAR(destroyed->time, askTime + delay, 1e-6);
    // Nothing of the frame is left after the destroy hook but the engine's own flush.
    std::vector<std::string> frame = journal.InFrame(destroyed->frame);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.back(), "target.destroy");
    engine.Destroy(asker.gameObject());
    engine.RunFrame();
  }
}

TEST_F(EngineLifecycleTest, HandlesReadEmptyOnlyOnceTheFrameHasEnded) {
  for (bool wholeObject : {true, false}) {
    SCOPED_TRACE(wholeObject ? "object destroyed" : "component destroyed");
    GameObject& o = engine.CreateObject("o");
    Recorder& r = Add(o, "r");
    Handle<GameObject> object = o.GetHandle();
    Handle<Recorder> component = r.HandleAs<Recorder>();
    // The second of the two frames run below, so the recorder has already started and had an
    // ordinary frame before it asks to go.
    const std::uint64_t at = engine.clock().FrameCount() + 2;
    bool liveInLateCall = false;
    r.onHook = [&](Recorder& self, std::string_view hook) {
      if (hook == "update" && self.Frame() == at) {
        if (wholeObject) {
          engine.Destroy(self.gameObject());
        } else {
          engine.Destroy(self);
        }
      }
      // The late call comes after the request made in update. The flag starts out false, so the
      // test also fails if the late hook is not called at all after the request.
      if (hook == "late" && self.Frame() == at) liveInLateCall = object && component;
    };
    engine.RunFrames(2);

    EXPECT_TRUE(liveInLateCall);
    EXPECT_FALSE(component);
    EXPECT_EQ(component.Get(), nullptr);
    // Destroying only the component leaves its object alive, so the object's handle must still
    // read full in that round. It is then destroyed as well, and both rounds end with an empty
    // handle.
    EXPECT_EQ(static_cast<bool>(object), !wholeObject);
    if (object) engine.Destroy(*object);
    engine.RunFrame();
    EXPECT_FALSE(object);
  }
}

TEST_F(EngineLifecycleTest, DestroyingObjectsMidWalkNeverBreaksTheWalk) {
  std::vector<Handle<GameObject>> objects;
  for (int i = 0; i < 10; ++i) {
    GameObject& o = engine.CreateObject("w" + std::to_string(i));
    Add(o, "w" + std::to_string(i));
    objects.push_back(o.GetHandle());
  }
  // w3 destroys an earlier object, itself and every later one, and brings a new one in.
  engine.FindObject("w3")->GetComponent<Recorder>()->onHook = [&](Recorder& r, std::string_view hook) {
    // Limited to frame 2, when each handle in the list still points to a live object and can be
    // dereferenced.
    if (hook != "update" || r.Frame() != 2) return;
    engine.Destroy(*objects[1]);
    for (std::size_t i = 3; i < objects.size(); ++i) engine.Destroy(*objects[i]);
    Add(engine.CreateObject("late-born"), "late-born");
  };
  engine.RunFrames(3);

  int updatedInFrame2 = 0;
  std::vector<std::string> updatedInFrame3;
  for (const Note& n : journal.notes) {
    if (n.what != "update") continue;
    if (n.frame == 2) ++updatedInFrame2;
    if (n.frame == 3) updatedInFrame3.push_back(n.who);
  }
  // Requests made during the walk take effect when the frame ends, so all ten still update,
  // including w1 and w3 to w9. The newcomer starts in frame 3 and is not counted here.
  EXPECT_EQ(updatedInFrame2, 10);
  EXPECT_EQ(updatedInFrame3, (std::vector<std::string>{"w0", "w2", "late-born"}));
  EXPECT_EQ(engine.ComponentCount(), 3u);
}

// The walks go word by word over per-hook ready bits: what changes during a walk, before or
// after the caller and across 64-slot words, must show as in a plain walk of the list.
TEST_F(EngineLifecycleTest, ChangesDuringAWalkShowInSlotOrderAcrossWords) {
  class Quiet : public Component {};  // no per-frame hook: leaves the walks after its first round
  std::vector<GameObject*> objects;
  std::vector<Recorder*> recorders;
  for (int i = 0; i < 200; ++i) {
    GameObject& o = engine.CreateObject(std::to_string(i));
    if (i % 3 == 1) o.AddComponent<Quiet>();
    recorders.push_back(&Add(o, std::to_string(i)));
    objects.push_back(&o);
  }
  testing_support::LogCapture capture(engine.log(), testing_support::LogCapture::Keep::Errors);
  auto& errors = capture.lines;
  engine.RunFrames(2);
  // Object i's recorder sits at slot i + (i + 2) / 3 (the quiet ones come first on theirs):
  // 70 at slot 94, 80 at 107, 90 at 120, 95 at 127 (a word's last), 130 at 173, 150 at 200.
  for (int i : {5, 80, 150}) objects[static_cast<std::size_t>(i)]->SetActive(false);
  // Object 70 is the vantage point: slot 94 lies in the word covering 64 to 127, with 5 at slot 7
  // behind it and 150 at slot 200 two words further on.
  recorders[70]->onHook = [&](Recorder& r, std::string_view hook) {
    if (hook != "update" || r.Frame() != 3) return;
    objects[5]->SetActive(true);             // behind the walk: next frame
    objects[80]->SetActive(true);            // ahead in the same word: this walk
    objects[150]->SetActive(true);           // ahead in a later word: this walk
    objects[90]->SetActive(false);           // ahead in the same word, gone before its turn
    objects[130]->SetActive(false);          // the same in a later word
    Add(engine.CreateObject("new"), "new");  // joins the end, starts next frame
  };
  recorders[95]->onHook = [](Recorder& r, std::string_view hook) {
    // Thrown from the last slot of a word, to show that the walk still goes on into the next word
    // after a failing hook.
    if (hook == "update" && r.Frame() == 3) throw std::runtime_error("boom");
  };
  engine.RunFrames(2);

  auto updated = [&](std::uint64_t frame) {
    std::vector<std::string> out;
    for (const Note& n : journal.notes)
      if (n.what == "update" && n.frame == frame) out.push_back(n.who);
    return out;
  };
  auto all = [](std::initializer_list<int> skip, std::vector<std::string> extra) {
    std::vector<std::string> out;
    for (int i = 0; i < 200; ++i)
      if (std::find(skip.begin(), skip.end(), i) == skip.end()) out.push_back(std::to_string(i));
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  };
  // Object 95 is not skipped, because its note was written before it threw. 80 and 150 appear
  // although they were off when the frame began; 5 was switched on too late and shows up in frame
  // 4.
  EXPECT_EQ(updated(3), all({5, 90, 130}, {}));
  EXPECT_EQ(updated(4), all({90, 130}, {"new"}));
  EXPECT_EQ(errors, (std::vector<std::string>{"Exception: boom in OnUpdate of Recorder on '95'"}));

  // Most go, so the slots compact; the ready bits move with them.
  for (int i = 0; i < 200; ++i)
    if (i % 5 != 0) engine.Destroy(*objects[static_cast<std::size_t>(i)]);
  engine.RunFrame();
  // From here on only multiples of five may be reached through the object pointers; the others
  // were removed by the frame just run.
  objects[100]->SetActive(false);
  journal.notes.clear();
  engine.RunFrame();
  std::vector<std::string> kept;
  // Of the 40 objects kept, 90 and 130 have been off since frame 3 and 100 was just switched off,
  // which leaves 37 updates and then "new".
  for (int i = 0; i < 200; i += 5)
    if (i != 90 && i != 100 && i != 130) kept.push_back(std::to_string(i));
  kept.push_back("new");
  EXPECT_EQ(updated(6), kept);
  // Switched-off components still count. The 13 are the quiet ones on kept objects: 10, 25 and so
  // on up to 190.
  EXPECT_EQ(engine.ComponentCount(), 40u + 13u + 1u);  // recorders, the quiet ones among them, "new"
}

TEST_F(EngineLifecycleTest, FrameRunsItsPhasesInOrder) {
  Recorder& a = Add(engine.CreateObject("a"), "a");
  // Only records its end, to keep the frame listing short.
  class Mortal : public Component {
   public:
    explicit Mortal(Journal& j) : journal_(j) {}

   private:
    // The time is written as 0 because this test compares only names, frames and order.
    void OnDisable() override { journal_.notes.push_back({"victim", "disable", engine().clock().FrameCount(), 0}); }
    void OnDestroy() override { journal_.notes.push_back({"victim", "destroy", engine().clock().FrameCount(), 0}); }
    Journal& journal_;
  };
  GameObject& victim = engine.CreateObject("victim");
  victim.AddComponent<Mortal>(journal);
  engine.AddFixedStepSystem([this] { journal.notes.push_back({"physics", "step", engine.clock().FrameCount(), 0}); });
  struct Services : FrameService {
    explicit Services(Journal& j) : journal(j) {}
    void ServicePhase(Engine& e) override { journal.notes.push_back({"services", "phase", e.clock().FrameCount(), 0}); }
    Journal& journal;
  };
  engine.services().Emplace<Services>(journal);
  a.onHook = [&](Recorder& r, std::string_view hook) {
    // Both sequences begin in frame 1, so the frame 1 list shows how each behaves in the frame
    // that starts it, and frame 3 shows them settled.
    if (hook == "start") {
      r.StartSequence(TickEveryFrame(r));
      r.StartSequence(TickAtEndOfFrame(r));
    }
    if (hook == "update" && r.Frame() == 3) engine.Destroy(victim);
  };
  engine.RunFrames(3);

  // There is no "seq" yet, since that sequence waits before its first note, and no fixed step is
  // taken in this frame. The create and enable notes are absent because they bear frame 0.
  EXPECT_EQ(journal.InFrame(1),
            (std::vector<std::string>{"a.start", "services.phase", "a.update", "a.late", "a.overlay", "a.eof"}));
  // A full frame: the component's fixed hook precedes the fixed-step system, sequences resume
  // between update and late, and the victim asked to go in update is disabled and destroyed after
  // the end-of-frame sequences.
  EXPECT_EQ(journal.InFrame(3),
            (std::vector<std::string>{"services.phase", "a.fixed", "physics.step", "a.update", "a.seq", "a.late",
                                      "a.overlay", "a.eof", "victim.disable", "victim.destroy"}));
}

}  // namespace
}  // namespace zorv

// Level event components: lifecycle and timer events, the animation-driven event kit, timed
// self-removal, the typewriter, the hold button and the cut-scene fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/cut_scene_collision.h"
#include "gameplay/disable_me.h"
#include "gameplay/disable_object.h"
#include "gameplay/hide_object.h"
#include "gameplay/obj_set_active_false.h"
#include "gameplay/on_click_hold_button.h"
#include "gameplay/typewriter.h"
#include "gameplay/woman_falling.h"
#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/world/animation.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

// One frame at 60 frames per second. It serves as the tolerance for timed events, because a timer
// can only fire on a frame and so may land up to one frame off its due time.
constexpr double kFrame = 1.0 / 60.0;

// One event that ran, with the engine time at which it did. The order of entries in the fixture's
// list is the order of the calls.
struct Fired {
  std::string what;
  double time;
};

class LevelEventsTest : public ::testing::Test {
 protected:
  // Switched off while it is filled in, as the level data is before it goes live.
  GameObject& Inactive(std::string name) {
    GameObject& o = engine.CreateObject(std::move(name));
    // Components added while the object is off hold back their created and enabled events until
    // SetActive(true), which gives the test time to fill the event lists first.
    o.SetActive(false);
    return o;
  }
  void Record(EventList& list, std::string what) {
    // The label is copied into the callback, because the parameter is gone by the time the event
    // fires.
    list.Add(what, [this, what] { fired.push_back({what, engine.clock().Time()}); });
  }
  [[nodiscard]] std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& f : fired) out.push_back(f.what);
    return out;
  }
  // Returns the first entry with this label, or null if there is none. The pointer leads into the
  // list, so it is valid only until another event is recorded or the list is cleared.
  [[nodiscard]] const Fired* Find(const std::string& what) const {
    for (const auto& f : fired)
      if (f.what == what) return &f;
    return nullptr;
  }
  [[nodiscard]] int Count(const std::string& what) const {
    int n = 0;
    for (const auto& f : fired) n += f.what == what ? 1 : 0;
    return n;
  }
  void Touch(GameObject& target, GameObject& other) {
    // Hands the contact straight to the target, so the objects need no colliders and no overlap.
    // The handlers have run by the time this returns, and tests check their effect without running
    // a frame.
    engine.DeliverContact(target, ContactEvent::TriggerEnter, Contact{other.GetHandle()});
  }

  Engine engine;
  std::vector<Fired> fired;
};

// ---- DisableObject ---------------------------------------------------------

TEST_F(LevelEventsTest, DisableObjectRunsItsLifecycleEventsInOrder) {
  GameObject& o = Inactive("events");
  auto& events = o.AddComponent<DisableObject>();
  // Keeps the timed switch-off out of the way, so the only disabling comes from the calls below.
  events.DisableOrNot = false;
  Record(events.CreatedEvent, "created");
  Record(events.EnabledEvent, "enabled");
  Record(events.OnStartEvent, "start");
  Record(events.DisabledEvent, "disabled");
  Record(events.DestroyedEvent, "destroyed");

  o.SetActive(true);
  // The start event waits for a frame, while created and enabled run inside SetActive.
  engine.RunFrame();
  o.SetActive(false);
  o.SetActive(true);
  engine.RunFrame();
  engine.Destroy(o);
  engine.RunFrame();

  // Switching off and on again repeats only disabled and enabled; created and start happen once in
  // the object's life. Destroying an object that is still active disables it first, hence the last
  // two entries.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"created", "enabled", "start", "disabled", "enabled", "disabled", "destroyed"}));
}

TEST_F(LevelEventsTest, DisableObjectTimersRunFromTheStartAndDieWithTheObject) {
  struct Case {
    const char* name;
    bool disableOrNot;
    float timeToDisable, delayEventTime;
    double eventAt;    // < 0: never
    double disableAt;  // < 0: never
  };
  const Case cases[] = {
      {"defaults: the event, then the object goes, both at 5 s", true, 5, 5, 5, 5},
      {"gone at 2 s before its 5 s event", true, 2, 5, -1, 2},
      {"event at 3 s, the object goes at 4 s", true, 4, 3, 3, 4},
      {"never switched off", false, 1, 3, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier rounds, including the events of their teardown, must not be found by the lookups
    // below.
    fired.clear();
    GameObject& o = Inactive(c.name);
    auto& events = o.AddComponent<DisableObject>();
    events.DisableOrNot = c.disableOrNot;
    events.TimeToDisable = c.timeToDisable;
    events.DelayEventTime = c.delayEventTime;
    Record(events.EventAfterTime, "after");
    Record(events.DisabledEvent, "disabled");
    // The timers count from the start event, which runs in the next frame, one kFrame ahead of the
    // present time. Before the very first frame nothing is added, since that frame runs at the
    // time the clock already shows.
    const double start = engine.clock().Time() + (engine.clock().FrameCount() ? kFrame : 0);
    o.SetActive(true);
    // Six seconds go past the longest timer of 5 s, so an event that has not come by then counts
    // as one that never does.
    engine.RunSeconds(6);

    const Fired* after = Find("after");
    const Fired* disabled = Find("disabled");
    // In the second case the object goes at 2 s, and its 5 s event must not run, because the
    // timers stop with the object.
    ASSERT_EQ(after != nullptr, c.eventAt >= 0);
    ASSERT_EQ(disabled != nullptr, c.disableAt >= 0);
    if (after) {
      EXPECT_NEAR(after->time - start, c.eventAt, kFrame);
    }
    if (disabled) {
      EXPECT_NEAR(disabled->time - start, c.disableAt, kFrame);
    }
    // When both timers are due together, as with the defaults at 5 s, the event has to run before
    // the object is switched off, or it would be lost.
    if (after && disabled && c.eventAt == c.disableAt) {
      EXPECT_EQ(Names().front(), "after");
    }
    EXPECT_EQ(o.ActiveSelf(), c.disableAt < 0);
    EXPECT_EQ(Count("after"), after ? 1 : 0);
    engine.Destroy(o);
    engine.RunFrame();
  }
}

TEST_F(LevelEventsTest, DisableObjectTriggerEventOnlyForThePlayer) {
  GameObject& o = Inactive("trigger");
  auto& events = o.AddComponent<DisableObject>();
  Record(events.TriggerEnteredEvent, "entered");
  o.SetActive(true);
  engine.RunFrame();

  GameObject& enemy = engine.CreateObject("enemy");
  enemy.SetTag("Enemy");
  GameObject& player = engine.CreateObject("player");
  player.SetTag("Player");
  // Contact with any other tag is tried first, so the count of 1 below can only come from the
  // player.
  Touch(o, enemy);
  EXPECT_EQ(Count("entered"), 0);
  Touch(o, player);
  EXPECT_EQ(Count("entered"), 1);
}

// ---- objSetActiveFalse -----------------------------------------------------

TEST_F(LevelEventsTest, ObjSetActiveFalseRunsItsDelayedEventAfterEachEnable) {
  GameObject& o = Inactive("anim events");
  auto& events = o.AddComponent<objSetActiveFalse>();
  events.delayTime = 2;
  Record(events.EnabledEvent, "enabled");
  Record(events.EventAfterTime, "after");
  Record(events.DisabledEvent, "disabled");

  engine.RunFrame();
  o.SetActive(true);
  // The enabled event runs inside SetActive, before another frame, so the clock read on the next
  // line is the moment the delay starts.
  ASSERT_EQ(Names(), std::vector<std::string>{"enabled"});
  const double enabledAt = engine.clock().Time();
  // Stopping at 1.9 s and again at 2.1 s brackets the 2 s delay from both sides.
  engine.RunSeconds(1.9);
  EXPECT_EQ(Count("after"), 0);
  engine.RunSeconds(0.2);
  ASSERT_EQ(Count("after"), 1);
  EXPECT_NEAR(Find("after")->time - enabledAt, 2.0, kFrame);

  // A delayed call, not a timed step: switching off in the meantime does not drop it.
  o.SetActive(false);
  // Enabling again books a second delayed call, and the switch-off that follows leaves it pending.
  // After 2.1 s it has run on an inactive object, which makes two delayed events against two
  // switch-offs.
  o.SetActive(true);
  o.SetActive(false);
  engine.RunSeconds(2.1);
  EXPECT_EQ(Count("after"), 2);
  EXPECT_EQ(Count("disabled"), 2);
}

TEST_F(LevelEventsTest, ObjSetActiveFalseSwitchesTheNearestObjectWithAnImage) {
  struct Case {
    const char* name;
    bool imageOnSelf;
  };
  for (const Case& c : {Case{"its own image", true}, Case{"the parent's image", false}}) {
    SCOPED_TRACE(c.name);
    GameObject& panel = engine.CreateObject("panel");
    panel.AddComponent<Image>();
    GameObject& item = panel.AddChild("item");
    if (c.imageOnSelf) item.AddComponent<Image>();
    auto& events = item.AddComponent<objSetActiveFalse>();
    // The search begins at the item itself and goes up to the parent only if the item has no
    // image. The other object must be left alone in both cases.
    GameObject& expected = c.imageOnSelf ? item : panel;
    GameObject& other = c.imageOnSelf ? panel : item;

    events.setActiveFalseThisObject();
    EXPECT_FALSE(expected.ActiveSelf());
    EXPECT_TRUE(other.ActiveSelf());
    // The same object has to be found again while it is inactive, or a hidden panel could not be
    // brought back.
    events.setActiveTrueThisObject();
    EXPECT_TRUE(expected.ActiveSelf());
    engine.Destroy(panel);
    engine.RunFrame();
  }
}

TEST_F(LevelEventsTest, ObjSetActiveFalseShowHidePairsRunInTheirOrderAndSkipEmptyReferences) {
  GameObject& o = engine.CreateObject("story");
  auto& events = o.AddComponent<objSetActiveFalse>();
  GameObject& x = engine.CreateObject("x");

  // One object in both slots shows which of the two comes last.
  events.ObjToHideOnStart = x.GetHandle();
  events.ObjToShowOnStart = x.GetHandle();
  x.SetActive(false);
  events.ThingToDoOnStart();
  EXPECT_TRUE(x.ActiveSelf()) << "hidden first, then shown";

  // The object is still active from the step before, so ending up inactive shows that the hide
  // came last.
  events.objToShowOnEnd = x.GetHandle();
  events.ObjtoHideOnEnd = x.GetHandle();
  events.ThingsToDoOnEnd();
  EXPECT_FALSE(x.ActiveSelf()) << "shown first, then hidden";

  // None of the references is set here. There is nothing to compare; the test passes if both calls
  // return normally.
  auto& empty = engine.CreateObject("empty").AddComponent<objSetActiveFalse>();
  empty.ThingToDoOnStart();
  empty.ThingsToDoOnEnd();
}

TEST_F(LevelEventsTest, ObjSetActiveFalseAnimationKeyPointsRunTheirLists) {
  auto& events = engine.CreateObject("clip").AddComponent<objSetActiveFalse>();
  Record(events.eventOnAnim, "on");
  Record(events.evetOffAnim, "off");
  Record(events.extraAnimationEvent01, "extra");
  Record(events.EventAfterTime, "after");
  // The calls are made in a different order from the recording above, so a method that ran the
  // wrong list would show up in the sequence of names.
  events.eventOffAnimation();
  events.extraAnimationEvent01Fun();
  events.eventOnAnimation();
  // Called directly, this runs the delayed list at once, without waiting for the delay.
  events.DelayEventFunc();
  EXPECT_EQ(Names(), (std::vector<std::string>{"off", "extra", "on", "after"}));
}

TEST_F(LevelEventsTest, HideObjectHidesItsOwnObject) {
  GameObject& o = engine.CreateObject("sign");
  o.AddComponent<HideObject>().Hide();
  EXPECT_FALSE(o.ActiveSelf());
}

// ---- DisableMe -------------------------------------------------------------

TEST_F(LevelEventsTest, DisableMeRemovesOrHidesItsObjectAfterEachEnable) {
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroy" : "deactivate");
    GameObject& o = Inactive("smoke");
    auto& me = o.AddComponent<DisableMe>();
    me.destroy = destroy;
    me.time = 2;
    // The handle turns false once the object is destroyed, so the test can ask about it without
    // touching a reference that may no longer be valid.
    auto handle = o.GetHandle();
    engine.RunFrame();
    o.SetActive(true);
    engine.RunSeconds(1.9);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(o.ActiveSelf());
    engine.RunSeconds(0.2);
    EXPECT_EQ(static_cast<bool>(handle), !destroy);
    // In the destroy round the object is gone by now, so the checks below, which use the
    // reference, must be skipped.
    if (destroy) continue;
    EXPECT_FALSE(o.ActiveSelf());
    o.SetActive(true);  // a new enable, a new timer
    engine.RunSeconds(1.9);
    EXPECT_TRUE(o.ActiveSelf());
    engine.RunSeconds(0.2);
    EXPECT_FALSE(o.ActiveSelf());
  }
}

// ---- Typewriter ------------------------------------------------------------

TEST_F(LevelEventsTest, TypewriterTypesOneLetterPerTypingSpeedThenEndsOnce) {
  struct Case {
    const char* sentence;
    // The last entry repeats the finished text, so each list is one longer than its number of
    // letters.
    std::vector<std::string> shown;  // the label at 0 s, 0.1 s, 0.2 s ...
  };
  const Case cases[] = {
      {"ab", {"a", "ab", "ab"}},
      {"\xC3\xA9t\xC3\xA9", {"\xC3\xA9", "\xC3\xA9t", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},  // whole letters
      {"", {""}},                                                                                  // ends at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    fired.clear();
    GameObject& o = Inactive("caption");
    auto& label = o.AddComponent<Text>(c.sentence);
    auto& writer = o.AddComponent<Typewriter>();
    writer.typingSpeed = 0.1f;
    Record(writer.OnTextEnd, "end");
    o.SetActive(true);
    // The sentence is taken from the label as soon as the object is switched on, before the first
    // frame replaces the label with its first letter.
    EXPECT_EQ(writer.sentence, c.sentence);

    engine.RunFrame();  // starts: the first letter at once
    const double start = engine.clock().Time();
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(label.text, c.shown[i]);
      engine.RunSeconds(0.1);
    }
    // The end event comes one typing interval after the last letter: two letters at 0.1 s end at
    // 0.2 s. The accented word has five bytes but three letters and ends at 0.3 s, while the empty
    // text ends at 0 s.
    const std::size_t letters = c.shown.size() - 1;
    ASSERT_EQ(Count("end"), 1);
    EXPECT_NEAR(Find("end")->time - start, 0.1 * static_cast<double>(letters), kFrame);
    engine.Destroy(o);
  }
}

// ---- OnClickHoldButton -----------------------------------------------------

TEST_F(LevelEventsTest, HoldButtonClicksAtThePressAndEveryFrameUntilRelease) {
  GameObject& o = engine.CreateObject("gas");
  auto& button = o.AddComponent<Button>();
  int clicks = 0;
  button.onClick.Add("Accelerate", [&clicks] { ++clicks; });
  auto& hold = o.AddComponent<OnClickHoldButton>();
  engine.RunFrame();

  hold.OnPointerDown();
  // The press clicks by itself, without waiting for a frame; the three frames that follow add one
  // click each, making 4.
  EXPECT_EQ(clicks, 1);
  engine.RunFrames(3);
  EXPECT_EQ(clicks, 4);
  hold.OnPointerDown();  // a second finger restarts, never doubles
  EXPECT_EQ(clicks, 5);
  engine.RunFrames(2);
  // Two frames add two clicks to the 5. Had the first hold kept running beside the second, the
  // count would be 9.
  EXPECT_EQ(clicks, 7);

  // Letting go ends the repetition without a click of its own, so the 8 below comes from the 7 so
  // far plus the button's normal press.
  hold.OnPointerUp();
  button.Press();  // the release's own click
  EXPECT_EQ(clicks, 8);
  engine.RunFrames(5);
  EXPECT_EQ(clicks, 8);
}

// ---- CutSceneCollision and WomanFalling ------------------------------------

TEST_F(LevelEventsTest, CutSceneMakesTheLadyFallASecondAfterSheWalksIn) {
  GameObject& zone = engine.CreateObject("cutscene");
  zone.AddComponent<CutSceneCollision>();
  struct Case {
    const char* tag;
    bool falls;
  };
  for (const Case& c : {Case{"lady", true}, Case{"Player", false}}) {
    SCOPED_TRACE(c.tag);
    GameObject& walker = engine.CreateObject("walker");
    walker.SetTag(c.tag);
    auto& anim = walker.AddComponent<Animation>();
    anim.AddClip("walk", 2);
    anim.AddClip("falling", 3);
    anim.Play("walk");
    engine.RunFrame();

    Touch(zone, walker);
    // At 0.9 s neither walker has changed clip. By 1.1 s the one second delay is over, and only
    // the walker tagged lady falls.
    engine.RunSeconds(0.9);
    EXPECT_TRUE(anim.IsPlaying("walk"));
    engine.RunSeconds(0.2);
    EXPECT_EQ(anim.IsPlaying("falling"), c.falls);
    engine.Destroy(walker);
  }
}

TEST_F(LevelEventsTest, CutSceneLadyRemovedBeforeHerFallIsSkippedAndTheOtherStillFalls) {
  GameObject& zone = engine.CreateObject("cutscene");
  zone.AddComponent<CutSceneCollision>();
  // Collects the problems the engine logs from here on, so that a delayed step which complains
  // about the removed lady fails the test even if the other one falls correctly.
  testing_support::LogCapture capture(engine.log(), testing_support::LogCapture::Keep::Problems);
  auto& problems = capture.lines;
  GameObject& gone = engine.CreateObject("lady");
  gone.SetTag("lady");
  gone.AddComponent<Animation>().AddClip("falling", 3);
  GameObject& other = engine.CreateObject("secondLady");
  other.SetTag("lady");
  auto& otherAnim = other.AddComponent<Animation>();
  otherAnim.AddClip("falling", 3);
  engine.RunFrame();

  Touch(zone, gone);
  // Both falls are now pending on the same zone. Destroying the first lady must cancel or skip
  // hers alone.
  Touch(zone, other);
  engine.Destroy(gone);
  engine.RunSeconds(0.5);
  // Makes sure the first lady is really gone before her fall is due. The search is by name, so the
  // second lady, who shares only the tag, is not found.
  ASSERT_EQ(engine.FindObject("lady"), nullptr);
  EXPECT_FALSE(otherAnim.IsPlaying("falling"));
  // Together with the 0.5 s above this makes 1.1 s, just past the delay.
  engine.RunSeconds(0.6);
  EXPECT_TRUE(otherAnim.IsPlaying("falling")) << "the removed lady's step must not take the other's with it";
  // The message part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The zone is still there for a later lady.
  GameObject& third = engine.CreateObject("thirdLady");
  third.SetTag("lady");
  auto& thirdAnim = third.AddComponent<Animation>();
  thirdAnim.AddClip("falling", 3);
  engine.RunFrame();
  Touch(zone, third);
  engine.RunSeconds(1.1);
  EXPECT_TRUE(thirdAnim.IsPlaying("falling"));
}

TEST_F(LevelEventsTest, WomanFallsTenSecondsAfterTheStart) {
  GameObject& o = engine.CreateObject("woman");
  auto& anim = o.AddComponent<Animation>();
  anim.AddClip("falling", 3);
  o.AddComponent<WomanFalling>();
  // The checks at 9.9 s and 10.1 s bracket the delay. No contact is needed here; the time since
  // the start is enough to bring on the fall.
  engine.RunSeconds(9.9);
  EXPECT_FALSE(anim.IsPlaying("falling"));
  engine.RunSeconds(0.2);
  EXPECT_TRUE(anim.IsPlaying("falling"));
}

}  // namespace
}  // namespace zorv

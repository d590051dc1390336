// Doors (sliding, swinging, animated) and the two first-play tutorials with their shared
// "Tutorial_Done" flag.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "flow/clip_sound_manager.h"
#include "flow/progress_keys.h"
#include "gameplay/door_animations.h"
#include "gameplay/fight_tutorial.h"
#include "gameplay/open_door.h"
#include "gameplay/tutorial_show_enabler.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"
#include "platform/world/animator.h"
#include "platform/world/collider.h"
#include "platform/world/rigidbody.h"

namespace zorv {
namespace {

// Each test gets a fresh engine, but the cases inside a test share it, so they destroy their
// objects before the next case builds its own.
class DoorsTutorialsTest : public ::testing::Test {
 protected:
  // Hands the contact straight to the target, so no colliders need to overlap and the moment of
  // touching is exact.
  void Touch(GameObject& target, GameObject& other) {
    engine.DeliverContact(target, ContactEvent::TriggerEnter, Contact{other.GetHandle()});
  }
  // A hint whose animator stays off until a tutorial switches it on.
  GameObject& Hint(std::string name) {
    GameObject& o = engine.CreateObject(std::move(name));
    o.AddComponent<Animator>().SetEnabled(false);
    return o;
  }
  static bool AnimatorOn(const GameObject& o) { return o.GetComponent<Animator>()->IsActiveAndEnabled(); }
  [[nodiscard]] int TutorialDone() { return engine.store().GetInt(keys::kTutorialDone); }

  Engine engine;
};

// ---- OpenDoor --------------------------------------------------------------

TEST_F(DoorsTutorialsTest, SlidingDoorEndsOneAndAHalfUnitsToItsOwnRightUntaggedAndOpen) {
  GameObject& door = engine.CreateObject("door");
  door.SetTag("Door");
  door.transform().SetPosition({2, 0, 3});
  door.transform().SetEulerAngles({0, 90, 0});  // its right is world -z
  const Quat turned = door.transform().Rotation();
  auto& box = door.AddComponent<BoxCollider>();
  auto& leaf = door.AddComponent<OpenDoor>();
  auto& sounds = engine.CreateObject("sounds").AddComponent<SoundManager>();
  // A frame is run before the door is used, so that its components have started.
  engine.RunFrame();

  leaf.OpenDoorAnimation(sounds.HandleAs<SoundManager>());
  // The collider is off from the moment of the call, while the leaf still has most of its way to
  // go; the way through is free before the door looks open.
  EXPECT_FALSE(box.Enabled());
  EXPECT_EQ(door.Tag(), "Untagged");
  EXPECT_TRUE(leaf.isDoorOpened);
  EXPECT_FALSE(leaf.isOpenOnPrisonerCollide);
  EXPECT_NEAR(door.transform().Position().z, 2.7f, 1e-5f);  // the first step at once

  // The slide takes time: after 0.1 s the door is still short of 1.5, and by 0.25 s it has
  // arrived.
  engine.RunSeconds(0.1);
  EXPECT_GT(door.transform().Position().z, 1.5f + 1e-3f) << "still on its way";
  engine.RunSeconds(0.15);
  // The second pass, a second later, catches a door that drifts on or takes another step after
  // arriving.
  for (int check = 0; check < 2; ++check) {
    const Vec3 p = door.transform().Position();
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.5f, 1e-5f);
    EXPECT_LT(Angle(door.transform().Rotation(), turned), 1e-3f);
    engine.RunSeconds(1);  // and it stays there
  }
}

// A push by something else turns the hinge 75 degrees and marks the door opened; a push by the
// player turns it 10 and does not. isDoorOpenInXpostion sets the sign. The first call clears
// isOtherThenPlayer, so two calls give 75 + 10 = 85, and three pushes by the player backward give
// -30.
TEST_F(DoorsTutorialsTest, SwingingDoorTurnsItsHingeEachCall) {
  struct Case {
    const char* name;
    bool otherThenPlayer, openInX;
    int calls;
    float angle;  // the hinge's turn about its z axis
    bool opened;
  };
  const Case cases[] = {
      {"pushed by something else, forward", true, true, 1, 75, true},
      {"pushed by something else, backward", true, false, 1, -75, true},
      {"pushed by the player, forward", false, true, 1, 10, false},
      {"pushed by the player, backward", false, false, 1, -10, false},
      {"a wide swing, then a small one", true, true, 2, 85, true},
      {"three small swings", false, false, 3, -30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& hinge = engine.CreateObject("hinge");
    GameObject& door = hinge.AddChild("leaf");
    door.SetTag("Door");
    auto& leaf = door.AddComponent<OpenDoor>();
    leaf.isSlidingDoor = false;
    leaf.isOtherThenPlayer = c.otherThenPlayer;
    leaf.isDoorOpenInXpostion = c.openInX;
    engine.RunFrame();

    for (int i = 0; i < c.calls; ++i) {
      leaf.OpenDoorAnimation({});
      // Gives each swing time to finish before the next call, so that the angles add up in full.
      engine.RunSeconds(0.2);
    }
    // The turn is made by the parent, about the hinge's line, and the leaf keeps its own rotation.
    // A door without a parent would have nothing to turn.
    EXPECT_LT(Angle(hinge.transform().LocalRotation(), Quat::Euler(0, 0, c.angle)), 0.1f);
    EXPECT_EQ(door.transform().LocalRotation(), Quat::Identity()) << "the leaf itself does not turn";
    EXPECT_EQ(leaf.isDoorOpened, c.opened);
    EXPECT_FALSE(leaf.isOtherThenPlayer);
    // A swinging door keeps its tag, unlike a sliding one, and can be pushed again.
    EXPECT_EQ(door.Tag(), "Door");
    engine.Destroy(hinge);
    engine.RunFrame();
  }
}

// A swing pushed by something else asks for no sound. As that push also clears the flag, the
// second call counts as the player's, which is why that row holds a single 15 for two calls.
TEST_F(DoorsTutorialsTest, DoorsRequestSoundFourteenWhenSlidingAndFifteenOnAPlayersSwing) {
  struct Case {
    const char* name;
    bool sliding, otherThenPlayer;
    std::vector<std::int64_t> requested;  // over two calls
  };
  const Case cases[] = {
      {"a sliding door, each opening", true, false, {14, 14}},
      {"a swing pushed by something else, then by the player", false, true, {15}},
      {"two swings by the player", false, false, {15, 15}},
  };
  auto& sounds = engine.CreateObject("sounds").AddComponent<SoundManager>();
  std::vector<std::int64_t> requested;
  engine.events().AddListener([&requested](const EngineEvent& e) {
    if (e.type != "soundRequest") return;
    // The type is checked before the value is read, since std::get throws when another alternative
    // is held.
    if (const EventValue* id = e.Field("id"); id && std::holds_alternative<std::int64_t>(*id))
      requested.push_back(std::get<std::int64_t>(*id));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requested.clear();
    GameObject& hinge = engine.CreateObject("hinge");
    GameObject& door = hinge.AddChild("leaf");
    door.AddComponent<BoxCollider>();
    auto& leaf = door.AddComponent<OpenDoor>();
    leaf.isSlidingDoor = c.sliding;
    leaf.isOtherThenPlayer = c.otherThenPlayer;
    engine.RunFrame();
    for (int call = 0; call < 2; ++call) {
      leaf.OpenDoorAnimation(sounds.HandleAs<SoundManager>());
      engine.RunSeconds(0.5);
    }
    // This third call runs with an empty handle, so a request from it would show up as an extra
    // entry in the list compared below.
    leaf.OpenDoorAnimation({});  // without a sound manager nothing is asked
    engine.RunSeconds(0.5);
    EXPECT_EQ(requested, c.requested);
    engine.Destroy(hinge);
    engine.RunFrame();
  }
}

// ---- DoorAnimations --------------------------------------------------------

TEST_F(DoorsTutorialsTest, AnimatedDoorReplaysOpenForThreeSecondsThenStaysOpen) {
  GameObject& door = engine.CreateObject("gate");
  auto& animator = door.AddComponent<Animator>();
  auto& gate = door.AddComponent<DoorAnimations>();
  engine.RunFrame();
  // Plays are counted from here, because the animator may already have played something in its
  // first frame.
  const int before = animator.PlayCount();

  gate.OpenDoor();
  EXPECT_TRUE(animator.IsInState("Open"));
  engine.RunSeconds(2);
  // The second call at 2 s plays the animation again but does not restart the timer: the door is
  // still not final at 2.9 s and is at 3.1 s, where a restarted timer would have run until 5 s.
  gate.OpenDoor();
  EXPECT_EQ(animator.PlayCount() - before, 2);
  engine.RunSeconds(0.9);
  EXPECT_FALSE(gate.doorState);
  engine.RunSeconds(0.2);
  EXPECT_TRUE(gate.doorState) << "open for good three seconds after the first call";
  // Now at 4 s, past the point where the door stays open. OpenDoor no longer plays anything and
  // CloseDoor no longer closes it, so the count remains two.
  engine.RunSeconds(0.9);
  gate.OpenDoor();
  gate.CloseDoor();
  EXPECT_EQ(animator.PlayCount() - before, 2);
  EXPECT_TRUE(gate.doorState);
}

// ---- Tutorials -------------------------------------------------------------

TEST_F(DoorsTutorialsTest, BothTutorialsHideAtTheirStartOnceTheTutorialIsDone) {
  for (int done : {0, 1}) {
    SCOPED_TRACE(done);
    // Set before the objects are created, because both components read the flag when they start;
    // changing it later would not hide them.
    engine.store().SetInt(keys::kTutorialDone, done);
    GameObject& fight = engine.CreateObject("fight");
    fight.AddComponent<Fight_Tutorial>();
    GameObject& carHint = engine.CreateObject("carHint");
    carHint.AddComponent<Tutorial_Show_Enabler>();
    engine.RunFrame();
    EXPECT_EQ(fight.ActiveSelf(), done == 0);
    EXPECT_EQ(carHint.ActiveSelf(), done == 0);
    engine.Destroy(fight);
    engine.Destroy(carHint);
    engine.RunFrame();
  }
}

// The tag that counts is that of the touching object's root, not of the part that touches. The
// hand does the touching in each case, so an untagged hand on a Player body starts the tutorial,
// while a hand tagged Player on an untagged body does not.
TEST_F(DoorsTutorialsTest, FightTutorialShowsItsHintsForTwoSecondsThenMarksItselfDone) {
  struct Case {
    const char* name;
    const char* rootTag;
    const char* childTag;
    bool shows;
  };
  const Case cases[] = {
      {"the player's own collider", "Player", "Untagged", true},
      {"a tagged part of something else", "Untagged", "Player", false},
      {"an enemy", "Enemy", "Enemy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves the flag at 1, and a tutorial that starts with it set hides itself, so
    // it must be cleared for each case.
    engine.store().SetInt(keys::kTutorialDone, 0);
    GameObject& kick = Hint("kick");
    GameObject& puch = Hint("puch");
    GameObject& zone = engine.CreateObject("fightZone");
    auto& tutorial = zone.AddComponent<Fight_Tutorial>();
    tutorial.kick = kick.GetHandle();
    tutorial.puch = puch.GetHandle();
    GameObject& body = engine.CreateObject("body");
    body.SetTag(c.rootTag);
    GameObject& hand = body.AddChild("hand");
    hand.SetTag(c.childTag);
    engine.RunFrame();

    Touch(zone, hand);
    EXPECT_EQ(AnimatorOn(kick), c.shows);
    EXPECT_EQ(AnimatorOn(puch), c.shows);
    engine.RunSeconds(1.9);
    EXPECT_EQ(AnimatorOn(kick), c.shows);
    // The flag is written when the hints go away, not when they appear, so leaving within the two
    // seconds does not mark the tutorial done.
    EXPECT_EQ(TutorialDone(), 0);
    engine.RunSeconds(0.2);
    EXPECT_FALSE(AnimatorOn(kick));
    EXPECT_FALSE(AnimatorOn(puch));
    EXPECT_EQ(TutorialDone(), c.shows ? 1 : 0);

    for (GameObject* o : {&kick, &puch, &zone, &body}) engine.Destroy(*o);
    engine.RunFrame();
  }
}

// No hints are assigned to this zone, and the tutorial still runs its two seconds and sets the
// flag. The flag alone then hides both kinds of tutorial, the car hint included, although the car
// tutorial was never played.
TEST_F(DoorsTutorialsTest, FightTutorialDoneHidesBothTutorialsFromTheirNextStart) {
  GameObject& player = engine.CreateObject("player");
  player.SetTag("Player");
  GameObject& zone = engine.CreateObject("fightZone");
  zone.AddComponent<Fight_Tutorial>();
  engine.RunFrame();
  Touch(zone, player);
  engine.RunSeconds(2.1);
  ASSERT_EQ(TutorialDone(), 1);

  GameObject& fight = engine.CreateObject("nextFight");
  fight.AddComponent<Fight_Tutorial>();
  GameObject& carHint = engine.CreateObject("nextCarHint");
  carHint.AddComponent<Tutorial_Show_Enabler>();
  engine.RunFrame();
  EXPECT_FALSE(fight.ActiveSelf());
  EXPECT_FALSE(carHint.ActiveSelf());
}

// The visitor and the held car are separate objects: the visitor's root tag decides whether the
// tutorial starts, and the body that is stopped is the one its car handle names.
TEST_F(DoorsTutorialsTest, CarTutorialHoldsThePlayersCarAndPulsesTheTransformButton) {
  struct Case {
    const char* rootTag;
    bool holds;
  };
  for (const Case& c : {Case{"PlayerCar", true}, Case{"Player", false}}) {
    SCOPED_TRACE(c.rootTag);
    GameObject& button = Hint("transformButton");
    GameObject& car = engine.CreateObject("car");
    auto& body = car.AddComponent<Rigidbody>();
    // Without gravity the car moves along x alone, so that one coordinate tells whether it is
    // held.
    body.useGravity = false;
    body.velocity = {10, 0, 0};
    GameObject& zone = engine.CreateObject("carZone");
    auto& tutorial = zone.AddComponent<Tutorial_Show_Enabler>();
    tutorial.transformButton = button.GetHandle();
    tutorial.car = car.GetHandle();
    GameObject& visitor = engine.CreateObject("visitor");
    visitor.SetTag(c.rootTag);
    GameObject& wheel = visitor.AddChild("wheel");
    engine.RunFrame();

    Touch(zone, wheel);
    EXPECT_EQ(body.isKinematic, c.holds);
    EXPECT_EQ(AnimatorOn(button), c.holds);
    // Read after the touch, since the car was already moving during the frame before it. At 10
    // units a second a free car is then far from this point, while a kinematic one keeps exactly
    // the same x.
    const float x = car.transform().Position().x;
    engine.RunSeconds(1);
    EXPECT_EQ(car.transform().Position().x == x, c.holds) << "a held car is no longer moved";
    EXPECT_EQ(body.isKinematic, c.holds) << "nothing lets it go again";

    for (GameObject* o : {&button, &car, &zone, &visitor}) engine.Destroy(*o);
    engine.RunFrame();
  }
}

}  // namespace
}  // namespace zorv

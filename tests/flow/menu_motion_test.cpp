// Motion of the menus: hero loop, spinning buttons, flying dialogs, showcase camera, props and
// the drag-to-turn preview.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "flow/button_animation.h"
#include "flow/dialog_animation.h"
#include "flow/drag_rotation.h"
#include "flow/main_menu_animation.h"
#include "flow/rotate_bike_menu.h"
#include "flow/rotate_obj.h"
#include "flow/smooth_follow_main_menu.h"
#include "game_fixture.h"
#include "platform/world/animation.h"
#include "platform/world/pointer.h"
#include "platform/world/screen.h"
#include "platform/world/tween.h"
#include "platform/world/ui.h"

namespace zorv::testing {
namespace {

// Times in these tests count from the start of the scene, not from the previous wait. RunUntil
// subtracts what has already elapsed, so the frame overshoot of one wait does not add up over a
// table of samples.
class MenuMotionTest : public GameFixture {
 protected:
  // Runs until `t` seconds after the scene started.
  void RunUntil(double t) { RunSeconds(t - (engine.clock().RealTime() - started_)); }
  // The start time is read after Start returns, so RunUntil is meaningful only once a scene was
  // started through here; before that it would count from real time 0.
  void StartScene(std::string_view name) {
    Start(name);
    started_ = engine.clock().RealTime();
  }
  // A missing object is recorded as a failure but does not end the test, so a newly created object
  // is returned to keep the reference valid. The dialog tests also fetch an object through here
  // that is still inactive.
  GameObject& Obj(std::string_view name) {
    GameObject* o = engine.FindObject(name, true);
    EXPECT_NE(o, nullptr) << name;
    return o ? *o : engine.CreateObject("missing");
  }
  double started_ = 0;
};

TEST_F(MenuMotionTest, HeroClipRunsForwardThenBackwardsEveryThreeSeconds) {
  engine.AddScene("Showcase", AddMenuShowcase);
  StartScene("Showcase");
  auto* anim = Obj("HeroModel").GetComponent<Animation>();
  ASSERT_NE(anim, nullptr);
  struct Sample {
    double t;
    float speed;
    bool playing;
    float time;
  };
  // The clip is 2.5 s long, so each half of the loop ends with a short rest.
  const Sample samples[] = {{1.0, 1, true, 1.0f},   {2.9, 1, false, 0.0f}, {4.0, -1, true, 1.5f},
                            {5.9, -1, false, 0.0f}, {7.0, 1, true, 1.0f},  {10.0, -1, true, 1.5f}};
  // Each half lasts 3 s. At 4.0 the clip has run backwards for 1 s from its end, so it stands at
  // 2.5 - 1.0 = 1.5; at 2.9 and 5.9 it has already stopped, and its time reads 0.
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.t);
    RunUntil(s.t);
    const AnimationState* clip = anim->Find("RobotIntocar");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->speed, s.speed);
    EXPECT_EQ(clip->playing, s.playing);
    EXPECT_NEAR(clip->time, s.time, 0.04f);
  }
}

TEST_F(MenuMotionTest, ButtonSpinsAFullTurnInTwoRealSecondsAndEndsUpright) {
  StartScene("StartMenu");
  GameObject& button = Obj("PlayButton");
  ASSERT_NE(button.GetComponent<ButtonAnimation>(), nullptr);
  // With game time almost still, the spin can finish only if it runs on real time, which is also
  // the clock RunUntil measures.
  engine.clock().SetTimeScale(0.0001);  // paused
  RunUntil(1.0);
  // Halfway through the default easing is three quarters of the turn.
  EXPECT_LT(Angle(button.transform().LocalRotation(), Quat::Euler(0, 0, 270)), 0.1f);
  RunUntil(2.05);
  // The end is compared exactly, with no angle tolerance, so the spin has to finish on the
  // identity itself rather than close to it.
  EXPECT_EQ(button.transform().LocalRotation(), Quat::Identity());
}

class DialogAnimationTest : public MenuMotionTest {
 protected:
  void SetUp() override {
    MenuMotionTest::SetUp();
    // The size is fixed before the scene is built, because the rest position and the start and end
    // tables below are worked out from 1280 x 720.
    Screen::SetSize(1280, 720);
    engine.AddScene("Dialog", [](Engine& e) {
      GameObject& canvas = e.CreateObject("Canvas");
      canvas.transform().SetPosition({640, 360, 0});
      GameObject& d = e.CreateObject("Dialog", &canvas);
      d.transform().SetLocalPosition({15, -40, 0});  // wherever the editor left it
      d.AddComponent<DialogAnimation>();
      // The dialog begins inactive, so that its first entry happens under the seed chosen in
      // Enable.
      d.SetActive(false);
    });
    StartScene("Dialog");
    dialog = &Obj("Dialog");
  }
  // A seed whose first draw from 1 to 9999 gives edge k.
  static std::uint64_t SeedFor(int k) {
    // Seeds are tried in turn, each with a fresh generator, until one fits. k must be 0 to 3: no
    // other value can equal a remainder by 4, and the loop has no other way out.
    for (std::uint64_t s = 1;; ++s) {
      Random probe(s);
      if (probe.Range(1, 10000) % 4 == k) return s;
    }
  }
  void Enable(int k) {
    // Seeding comes directly before the activation, so the entry's draw is the first one from that
    // seed. Another draw in between would make the edge unpredictable.
    engine.random().Seed(SeedFor(k));
    dialog->SetActive(true);
  }
  GameObject* dialog = nullptr;
  // The centre of the 1280 x 720 screen, where the canvas stands and where each entry must end.
  const Vec3 rest{640, 360, 0};
};

TEST_F(DialogAnimationTest, EntryFliesInFromTheDrawnEdgeToTheCentre) {
  // Indexed by edge: 0 and 1 start half a screen width from the centre (640 + 640 and 640 - 640),
  // 2 and 3 half a screen height (360 - 360 and 360 + 360).
  const std::array<Vec3, 4> starts{Vec3{1280, 360, 0}, Vec3{0, 360, 0}, Vec3{640, 0, 0}, Vec3{640, 720, 0}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    Enable(k);
    // No frame has run yet, so the activation itself must put the dialog on its edge; otherwise it
    // could be seen at its old place for a frame.
    EXPECT_EQ(dialog->transform().Position(), starts[static_cast<std::size_t>(k)]);
    RunSeconds(1.0);
    const Vec3 mid = dialog->transform().Position();
    const bool alongX = k < 2;
    // Edges 0 and 1 travel along x and must hold y; edges 2 and 3 travel along y and must hold x.
    EXPECT_EQ(alongX ? mid.y : mid.x, alongX ? rest.y : rest.x) << "only the named coordinate moves";
    EXPECT_NE(mid, rest);
    RunSeconds(1.05);
    EXPECT_EQ(dialog->transform().Position(), rest);
    // Switched off so that the next Enable is a real change from inactive to active and starts
    // another entry.
    dialog->SetActive(false);
  }
}

TEST_F(DialogAnimationTest, EnabledAgainMidFlightRestartsFromTheCentre) {
  // The first entry moves x and the second moves y, so anything left of the first shows up as a
  // drift in x.
  Enable(0);
  RunSeconds(1.0);
  ASSERT_GT(dialog->transform().Position().x, rest.x);
  dialog->SetActive(false);
  Enable(2);
  EXPECT_EQ(dialog->transform().Position(), (Vec3{640, 0, 0}));
  RunSeconds(0.5);
  EXPECT_EQ(dialog->transform().Position().x, rest.x) << "the first entry no longer pulls at it";
  RunSeconds(1.6);
  EXPECT_EQ(dialog->transform().Position(), rest);
  // Both entries must be gone by now: the interrupted one was dropped and the second one has
  // finished.
  EXPECT_EQ(Tween::RunningCount(engine), 0u);
}

TEST_F(DialogAnimationTest, ReopenedDuringItsExitStaysOpen) {
  Enable(1);
  RunSeconds(2.1);
  dialog->GetComponent<DialogAnimation>()->exitAnimation();
  RunSeconds(0.5);
  dialog->SetActive(false);  // closed while flying out, then opened again
  Enable(3);
  // Long enough for the new entry to end and also for the old exit to have hidden the dialog,
  // which would have come about 0.8 s after the reopening.
  RunSeconds(2.1);
  EXPECT_TRUE(dialog->ActiveSelf());
  EXPECT_EQ(dialog->transform().Position(), rest);
}

TEST_F(DialogAnimationTest, ExitLeavesTwoScreensAwayThenHidesTheDialog) {
  // Two screens are 2 x 1280 = 2560 across and 2 x 720 = 1440 up or down, measured from 0 and not
  // from the centre. For the same k the sideways exits leave opposite to the entry's edge, while
  // the vertical ones leave on the same side.
  const std::array<Vec3, 4> ends{Vec3{-2560, 360, 0}, Vec3{2560, 360, 0}, Vec3{640, -1440, 0}, Vec3{640, 1440, 0}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    Enable(0);
    RunSeconds(2.1);
    // The exit makes its own draw, so it is seeded separately. The entry is always edge 0 here,
    // which shows that the exit does not depend on the side the dialog came from.
    engine.random().Seed(SeedFor(k));
    dialog->GetComponent<DialogAnimation>()->exitAnimation();
    RunSeconds(1.2);
    // The two checks bracket the moment of hiding between 1.2 and 1.3 s. The position is read
    // after hiding, so it must be left at the end point.
    EXPECT_TRUE(dialog->ActiveSelf());
    RunSeconds(0.1);
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_EQ(dialog->transform().Position(), ends[static_cast<std::size_t>(k)]);
  }
}

class ShowcaseCameraTest : public MenuMotionTest {
 protected:
  // Targets spread out and turned differently; the camera starts away from all of them.
  SmoothFollowMainMenu& StartWithTargets(int count) {
    // The count is captured by value because the engine keeps this builder and calls it at scene
    // start. It can be at most 3, the length of both tables.
    engine.AddScene("Follow", [count](Engine& e) {
      const std::array<Vec3, 3> spots{Vec3{0, 0, 0}, Vec3{50, 4, 20}, Vec3{-30, -2, 60}};
      const std::array<float, 3> yaws{30, 150, 270};
      auto& cam = e.CreateObject("Camera").AddComponent<SmoothFollowMainMenu>();
      cam.transform().SetPosition({0, 50, -100});
      for (int i = 0; i < count; ++i) {
        GameObject& t = e.CreateObject("target[" + std::to_string(i) + "]");
        t.transform().SetPosition(spots[static_cast<std::size_t>(i)]);
        t.transform().SetEulerAngles({0, yaws[static_cast<std::size_t>(i)], 0});
        // The order of the list is the order of the visits, so target[i] must be pushed at index i
        // for the samples to match.
        cam.target.push_back(t.GetHandle());
      }
    });
    StartScene("Follow");
    return *engine.FindObjectOfType<SmoothFollowMainMenu>();
  }
  // Settled behind the target by `distance`, `height` above it and looking at it.
  static void ExpectSettledOn(const SmoothFollowMainMenu& cam, const GameObject& target) {
    const Transform& t = target.transform();
    // Only the yaw of the target counts, so a pitched target would not lift or sink the spot; the
    // height is then set separately from the target's own y.
    Vec3 spot = t.Position() - Quat::Euler(0, t.EulerAngles().y, 0) * Vec3::Forward() * cam.distance;
    spot.y = t.Position().y + cam.height;
    EXPECT_LT(Distance(cam.transform().Position(), spot), 0.05f);
    const Vec3 toTarget = (t.Position() - cam.transform().Position()).Normalized();
    // A dot product of 0.9999 allows the view to be about 0.8 degrees off.
    EXPECT_GT(Dot(cam.transform().Forward(), toTarget), 0.9999f);
  }
};

TEST_F(ShowcaseCameraTest, OneTargetKeepsTheCameraOnIt) {
  SmoothFollowMainMenu& cam = StartWithTargets(1);
  // Twelve seconds pass two of the five-second switches, so the index has to wrap back to 0 with a
  // single target.
  RunUntil(12.0);
  EXPECT_EQ(cam.targetIndex, 0);
  ExpectSettledOn(cam, Obj("target[0]"));
}

TEST_F(ShowcaseCameraTest, ThreeTargetsAreVisitedForFiveSecondsEach) {
  SmoothFollowMainMenu& cam = StartWithTargets(3);
  struct Sample {
    double t;
    int index;
    bool settled;
  };
  // Samples lie 0.1 s either side of each switch, and 15.1 checks the wrap from the last target to
  // the first. A false in the last column means the pose is not checked, not that it must be
  // unsettled.
  const Sample samples[] = {{2.5, 0, false},  {4.9, 0, true},  {5.1, 1, false},  {9.9, 1, true},
                            {10.1, 2, false}, {14.9, 2, true}, {15.1, 0, false}, {19.9, 0, true}};
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.t);
    RunUntil(s.t);
    EXPECT_EQ(cam.targetIndex, s.index);
    if (s.settled) ExpectSettledOn(cam, Obj("target[" + std::to_string(s.index) + "]"));
  }
}

// Counts physics steps, to know exactly how far a per-step spin has gone.
class StepCounter : public Component {
 public:
  int steps = 0;

 private:
  void OnFixedUpdate() override { ++steps; }
};

TEST_F(MenuMotionTest, BikePropSpinsAboutTheFirstAxisSetAndOnlyWithADirection) {
  struct Case {
    const char* name;
    bool xx, yy, zz, forword, reverse;
    Vec3 perDegree;  // expected turn per degree of spin
  };
  // The expected sign is negative for forword and positive for reverse. The two rows of zeros must
  // leave the rotation untouched.
  const std::vector<Case> cases = {
      {"no direction", false, true, false, false, false, {0, 0, 0}},
      {"no axis", false, false, false, true, false, {0, 0, 0}},
      {"x wins over y and z", true, true, true, true, false, {-1, 0, 0}},
      {"y wins over z", false, true, true, false, true, {0, 1, 0}},
      {"z forwards", false, false, true, true, false, {0, 0, -1}},
      {"forword wins over reverse", false, true, false, true, true, {0, -1, 0}},
  };
  engine.AddScene("Bikes", [cases](Engine& e) {
    e.CreateObject("Steps").AddComponent<StepCounter>();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      auto& spin = e.CreateObject("bike[" + std::to_string(i) + "]").AddComponent<rotateBikeMenu>();
      spin.xx = cases[i].xx;
      spin.yy = cases[i].yy;
      spin.zz = cases[i].zz;
      spin.forword = cases[i].forword;
      spin.reverse = cases[i].reverse;
    }
  });
  StartScene("Bikes");
  RunUntil(0.5);
  // The spin is 50 degrees a second in steps of 0.02 s, thus 1 degree a step. Counting the real
  // steps avoids guessing how many fit into half a second, which is about 25.
  const float degrees = 50.0f * 0.02f * static_cast<float>(engine.FindObjectOfType<StepCounter>()->steps);
  // Guards the comparison below: with hardly any steps, a prop that never turned would pass as
  // well.
  ASSERT_GT(degrees, 20.0f);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Quat got = Obj("bike[" + std::to_string(i) + "]").transform().LocalRotation();
    EXPECT_LT(Angle(got, Quat::Euler(cases[i].perDegree * degrees)), 0.01f);
  }
}

TEST_F(MenuMotionTest, RotateObjTurnsAtItsSpeedAboutTheChosenAxis) {
  struct Case {
    RotateDirection direction;
    Vec3 axis;
  };
  const Case cases[] = {{RotateDirection::RotateX, {1, 0, 0}},
                        {RotateDirection::RotateY, {0, 1, 0}},
                        {RotateDirection::RotateZ, {0, 0, 1}}};
  engine.AddScene("Props", [cases](Engine& e) {
    // Only the axis is set, so the 20 degrees a second expected below is the component's default
    // speed.
    for (std::size_t i = 0; i < std::size(cases); ++i)
      e.CreateObject("prop[" + std::to_string(i) + "]").AddComponent<RotateObj>().rotateDirection = cases[i].direction;
  });
  StartScene("Props");
  RunUntil(1.5);
  // The angle is taken from the game clock rather than from 1.5 s, since the run ends on a whole
  // frame. The check after it allows 0.5 degrees, or 25 ms.
  const float degrees = 20.0f * static_cast<float>(engine.clock().Time());
  ASSERT_NEAR(degrees, 30.0f, 0.5f);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].direction));
    const Quat got = Obj("prop[" + std::to_string(i) + "]").transform().LocalRotation();
    EXPECT_LT(Angle(got, Quat::Euler(cases[i].axis * degrees)), 0.01f);
  }
}

TEST_F(MenuMotionTest, DraggingOnThePreviewTurnsTheCharacter) {
  StartScene("StartMenu");
  GameObject& area = Obj("DragArea");
  GameObject& preview = Obj("player");
  EXPECT_EQ(PointerEvents::SendDrag(area, {30, 0, {}}), 0u) << "the carousel is closed";

  // The play button is picked by the handler it calls, so the test does not depend on the object's
  // name.
  for (Button* b : engine.FindObjectsOfType<Button>())
    if (b->onClick.Has("playButton", "")) b->Press();
  engine.RunFrame();
  // The preview stands at x 0, y 1: the turn is about -y, by -(30 px x 1/60 s x 10).
  ASSERT_EQ(PointerEvents::SendDrag(area, {30, 0, {}}), 1u);
  EXPECT_LT(Angle(preview.transform().Rotation(), Quat::Euler(0, 5, 0)), 0.01f);
  // The opposite drag starts from the turned pose and must undo it, so drags add up instead of
  // setting an absolute angle.
  PointerEvents::SendDrag(area, {-30, 0, {}});
  EXPECT_LT(Angle(preview.transform().Rotation(), Quat::Identity()), 0.01f);
}

}  // namespace
}  // namespace zorv::testing

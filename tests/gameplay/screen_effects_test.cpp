// Per-frame screen effects (camera shake, fade from black), the frame-rate display and the
// two debugging aids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/bright_up.h"
#include "gameplay/fpscs.h"
#include "gameplay/shake_camera.h"
#include "gameplay/test.h"
#include "gameplay/test_script.h"
#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/world/effects.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

// Frame lengths and time scales under which the per-frame effects must keep their frame counts.
struct Pace {
  const char* name;
  double frameStep;
  double timeScale;
};
// Tests that need a single pace use the first entry. The paused one slows time to almost nothing:
// 100 frames advance the game by less than 0.0002 s, so an effect that waited on game time would
// not move on.
constexpr Pace kPaces[] = {
    {"60 frames a second", 1.0 / 60.0, 1},
    {"15 frames a second", 1.0 / 15.0, 1},
    {"paused game", 1.0 / 60.0, 0.0001},
};

// ---- ShakeCamera -----------------------------------------------------------

struct ShakeRig {
  explicit ShakeRig(const Pace& pace) : engine(EngineSettings{.frameStep = pace.frameStep}) {
    GameObject& cam = engine.CreateObject("camera");
    cam.transform().SetPosition(home);
    cam.transform().SetRotation(homeRotation);
    shake = &cam.AddComponent<ShakeCamera>();
    shake->shakePosition = true;
    shake->shakeRotation = true;
    engine.RunFrame();
    engine.clock().SetTimeScale(pace.timeScale);
  }
  [[nodiscard]] Vec3 Position() const { return shake->transform().Position(); }
  [[nodiscard]] Quat Rotation() const { return shake->transform().Rotation(); }

  Engine engine;
  Vec3 home{1, 2, 3};
  Quat homeRotation = Quat::Euler(10, 20, 0);
  ShakeCamera* shake = nullptr;  // owned by the engine, lives as long as the rig
};

TEST(ShakeCameraTest, AShakeLastsTwentyFiveRenderedFramesAndFadesOut) {
  for (const Pace& pace : kPaces) {
    SCOPED_TRACE(pace.name);
    ShakeRig rig(pace);
    rig.shake->DoShake();
    EXPECT_EQ(rig.shake->OriginalPos, rig.home);
    // DoShake jolts at once, so the first pose is taken before a frame has run. The next 24 frames
    // add one pose each, and the 25th ends the shake: 25 frames, 25 poses.
    std::vector<Vec3> poses{rig.Position()};
    float turned = Angle(rig.Rotation(), rig.homeRotation);
    int frames = 0;
    while (rig.shake->isShakeRunning && frames < 100) {
      rig.engine.RunFrame();
      ++frames;
      if (rig.shake->isShakeRunning) {
        poses.push_back(rig.Position());
        turned = std::max(turned, Angle(rig.Rotation(), rig.homeRotation));
      }
    }
    EXPECT_EQ(frames, 25);
    ASSERT_EQ(poses.size(), 25u);
    for (std::size_t k = 0; k < poses.size(); ++k) {
      SCOPED_TRACE(k);
      // The intensity starts at 0.5 and loses 0.02 a frame, so the last pose, k = 24, may be at
      // most 0.02 off, and the next step reaches zero, which is where the shake ends.
      const float intensity = 0.5f - 0.02f * static_cast<float>(k);
      EXPECT_LE(Distance(poses[k], rig.home), intensity + 1e-5f);
      if (k > 0) {
        EXPECT_NE(poses[k], poses[k - 1]);
      }
    }
    EXPECT_GT(turned, 0.0f);

    // Over, the camera stands as before it: not left at its last jolt, tilted for good.
    EXPECT_EQ(rig.Position(), rig.home);
    EXPECT_EQ(rig.Rotation(), rig.homeRotation);
    rig.engine.RunFrames(5);
    EXPECT_EQ(rig.Position(), rig.home);
  }
}

// A lens under a follow rig: the rig moves on every frame, and the shake must ride with it,
// ending where the rig holds the lens, however many blasts overlap.
TEST(ShakeCameraTest, ALensUnderAMovingRigShakesWithItAndEndsBackInItsPlace) {
  Engine engine(EngineSettings{.frameStep = 1.0 / 60.0});
  GameObject& rigObject = engine.CreateObject("rig");
  GameObject& lens = engine.CreateObject("lens", &rigObject);
  const Vec3 held{0, 0.5f, -1};
  const Quat heldRotation = Quat::Euler(5, 0, 0);
  lens.transform().SetLocalPosition(held);
  lens.transform().SetLocalRotation(heldRotation);
  auto& shake = lens.AddComponent<ShakeCamera>();
  // At a loss of 0.02 a frame, 0.3 is used up after about 15 frames, so the blasts at frames 6 and
  // 9 both fall into the shake begun at frame 0.
  shake.shakeIntensity = 0.3f;
  engine.RunFrame();
  for (int frame = 0; frame < 60; ++frame) {
    if (frame == 0 || frame == 6 || frame == 9) shake.DoShake();  // blasts in a row
    // The rig moves on between DoShake and the frame, and again before each later one. A shake
    // kept in world coordinates would pull the lens back to where the rig was, so the checks are
    // made on the local pose.
    rigObject.transform().SetPosition({0, 0, 0.1f * static_cast<float>(frame)});
    rigObject.transform().SetRotation(Quat::Euler(0, static_cast<float>(frame), 0));
    engine.RunFrame();
    // A blast mid-shake recentres on the jolted pose: at most twice the intensity off.
    ASSERT_LE(Distance(lens.transform().LocalPosition(), held), 0.6f + 1e-5f) << "frame " << frame;
  }
  EXPECT_FALSE(shake.isShakeRunning);
  // The two later blasts recentred the shake on jolted poses, yet the lens must end at the pose
  // held before the first one. The rest pose therefore has to be kept apart from the centre.
  EXPECT_EQ(lens.transform().LocalPosition(), held);
  EXPECT_EQ(lens.transform().LocalRotation(), heldRotation);
}

TEST(ShakeCameraTest, ASecondShakeMidwayRecentresTheRunningOneWithoutRestartingIt) {
  ShakeRig rig(kPaces[0]);
  rig.shake->DoShake();
  rig.engine.RunFrames(5);
  const Vec3 midway = rig.Position();
  rig.shake->DoShake();
  EXPECT_EQ(rig.shake->OriginalPos, midway);
  EXPECT_EQ(rig.Position(), midway) << "the second sequence ends at once";
  // The running shake keeps its countdown: around the new centre the reach goes on from 0.38 at
  // frame 6 down to 0.02 at frame 24, instead of starting at 0.5 again.
  for (int frame = 6; frame < 25; ++frame) {
    SCOPED_TRACE(frame);
    rig.engine.RunFrame();
    ASSERT_TRUE(rig.shake->isShakeRunning);
    EXPECT_LE(Distance(rig.Position(), midway), 0.5f - 0.02f * static_cast<float>(frame) + 1e-5f);
  }
  rig.engine.RunFrame();
  EXPECT_FALSE(rig.shake->isShakeRunning) << "one shake of 25 frames in all";
}

TEST(ShakeCameraTest, ACameraSwitchedOffMidShakeShakesAgainLater) {
  ShakeRig rig(kPaces[0]);
  rig.shake->DoShake();
  rig.engine.RunFrames(5);
  rig.shake->gameObject().SetActive(false);  // drops the running shake
  // Checked without a frame in between, so switching off must itself put the pose back.
  EXPECT_EQ(rig.Position(), rig.home) << "and the jolt with it";
  rig.shake->gameObject().SetActive(true);
  // The flag must be cleared along with the shake. Left set, it would make the next DoShake count
  // as a second one during a running shake, which ends at once.
  EXPECT_FALSE(rig.shake->isShakeRunning);
  rig.shake->DoShake();
  rig.engine.RunFrame();
  EXPECT_TRUE(rig.shake->isShakeRunning);
}

TEST(ShakeCameraTest, OnlyTheChosenPartsShake) {
  struct Case {
    bool position, rotation;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.position ? "position" : "rotation");
    ShakeRig rig(kPaces[0]);
    rig.shake->shakePosition = c.position;
    rig.shake->shakeRotation = c.rotation;
    rig.shake->DoShake();
    rig.engine.RunFrames(3);
    EXPECT_EQ(rig.Position() != rig.home, c.position);
    EXPECT_EQ(Angle(rig.Rotation(), rig.homeRotation) > 0.01f, c.rotation);
  }
}

// ---- BrightUp --------------------------------------------------------------

TEST(BrightUpTest, FadesFromBlackInOneHundredTwoFramesThenGoes) {
  for (const Pace& pace : kPaces) {
    for (bool destroy : {true, false}) {
      SCOPED_TRACE(std::string(pace.name) + (destroy ? ", destroyed" : ", kept"));
      Engine engine(EngineSettings{.frameStep = pace.frameStep});
      engine.clock().SetTimeScale(pace.timeScale);
      GameObject& overlay = engine.CreateObject("fade");
      // Kept inactive while it is put together, because the fade begins as soon as the object is
      // switched on, and isDestroyed should be set by then.
      overlay.SetActive(false);
      auto& image = overlay.AddComponent<Image>();
      image.SetEnabled(false);
      auto& fade = overlay.AddComponent<BrightUp>();
      fade.isDestroyed = destroy;
      auto handle = overlay.GetHandle();

      overlay.SetActive(true);
      EXPECT_TRUE(image.Enabled());
      EXPECT_EQ(image.color, Color::Black());
      struct Check {
        int frame;
        float alpha;
      };
      int ran = 0;
      // From the second frame on the opacity loses 2.5/255 a frame: (255 - 2.5 * 50) / 255 =
      // 130/255 at frame 51 and (255 - 2.5 * 101) / 255 = 2.5/255 at frame 102. Frame 103 would
      // reach zero and ends the fade.
      for (const Check& check : {Check{1, 1.0f}, Check{51, 130.0f / 255.0f}, Check{102, 2.5f / 255.0f}}) {
        // RunFrames takes a number of further frames, so the checks have to be listed in rising
        // order: 1, then 50 more, then 51 more.
        engine.RunFrames(static_cast<std::uint64_t>(check.frame - ran));
        ran = check.frame;
        SCOPED_TRACE(check.frame);
        EXPECT_TRUE(image.Enabled());
        EXPECT_NEAR(image.color.a, check.alpha, 1e-6f);
        EXPECT_EQ(image.color.r, 0.0f);
      }
      engine.RunFrame();
      EXPECT_EQ(static_cast<bool>(handle), !destroy);
      // When the object was destroyed, the references to image and overlay are dead; only the
      // handle may still be asked.
      if (!destroy) {
        EXPECT_FALSE(image.Enabled());
        EXPECT_TRUE(overlay.ActiveSelf());
      }
    }
  }
}

TEST(BrightUpTest, EachEnableFadesAgainFromOpaque) {
  Engine engine;
  GameObject& overlay = engine.CreateObject("fade");
  overlay.SetActive(false);
  auto& image = overlay.AddComponent<Image>();
  overlay.AddComponent<BrightUp>().isDestroyed = false;
  overlay.SetActive(true);
  engine.RunFrames(110);
  ASSERT_FALSE(image.Enabled());
  overlay.SetActive(false);
  overlay.SetActive(true);
  EXPECT_TRUE(image.Enabled());
  EXPECT_EQ(image.color, Color::Black());
  engine.RunFrames(102);
  EXPECT_TRUE(image.Enabled());
  engine.RunFrame();
  EXPECT_FALSE(image.Enabled());
}

// ---- FPSCS -----------------------------------------------------------------

class DebugDisplayTest : public ::testing::Test {
 protected:
  void Watch(Engine& engine) { capture.Listen(engine.log()); }
  testing_support::LogCapture capture{testing_support::LogCapture::Keep::Warnings};
  std::vector<std::string>& warnings = capture.lines;
};

TEST_F(DebugDisplayTest, ShowsTheAverageRateOfEachWindow) {
  struct Case {
    const char* name;
    double frameStep, timeScale;
    double window;  // real seconds the window of half a game second takes
    const char* shown;
  };
  const Case cases[] = {
      {"60 frames a second", 1.0 / 60.0, 1, 0.5, ":FPS = 60.00"},
      {"30 frames a second", 1.0 / 30.0, 1, 0.5, ":FPS = 30.00"},
      {"slow motion still shows the real rate", 1.0 / 60.0, 0.5, 1.0, ":FPS = 60.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine(EngineSettings{.frameStep = c.frameStep});
    engine.clock().SetTimeScale(c.timeScale);
    GameObject& o = engine.CreateObject("fps");
    o.SetActive(false);
    auto& label = o.AddComponent<Text>("-");
    auto& fps = o.AddComponent<FPSCS>();
    fps.FPSText = label.HandleAs<Text>();
    o.SetActive(true);
    // No frame has run yet, so the component must set this rate while it is being switched on.
    EXPECT_EQ(engine.clock().TargetFrameRate(), 300);

    // The runs end at 0.8, 1.2 and 2.2 windows, clear of the window ends at 1 and 2, so a frame
    // more or less does not matter. In slow motion a window has 60 frames in 0.5 game seconds but
    // 1.0 real second; dividing by game time would show 120.
    engine.RunSeconds(c.window * 0.8);
    EXPECT_EQ(label.text, "-") << "not before the first window is over";
    engine.RunSeconds(c.window * 0.4);
    EXPECT_EQ(label.text, c.shown);
    label.text = "-";
    engine.RunSeconds(c.window);
    EXPECT_EQ(label.text, c.shown) << "the next window starts afresh";
  }
}

TEST_F(DebugDisplayTest, WithoutALabelItSaysSoAndSwitchesItselfOff) {
  Engine engine;
  Watch(engine);
  auto& fps = engine.CreateObject("fps").AddComponent<FPSCS>();
  // One second is long enough for two windows, so a single warning shows that the component does
  // not repeat itself.
  engine.RunSeconds(1);
  EXPECT_FALSE(fps.Enabled());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("FPSText"), std::string::npos);
  EXPECT_EQ(fps.frames, 0);
}

// ---- Test and TestScript ---------------------------------------------------

TEST_F(DebugDisplayTest, BlendShapeListingNamesEachSkinnedMeshAndItsShapes) {
  Engine engine;
  Watch(engine);
  GameObject& rig = engine.CreateObject("rig");
  rig.SetActive(false);
  rig.AddComponent<zorv::Test>();  // not the test fixture's own base
  auto& body = rig.AddChild("Body").AddComponent<SkinnedMeshRenderer>();
  body.AddBlendShape("Smile");
  body.AddBlendShape("Blink");
  // Head has no mesh of its own and is passed over, yet its children are listed. Hat has a mesh
  // without shapes and gets its name alone.
  GameObject& head = rig.AddChild("Head");
  head.AddChild("Eyes").AddComponent<SkinnedMeshRenderer>().AddBlendShape("Wide");
  head.AddChild("Hat").AddComponent<SkinnedMeshRenderer>();
  rig.SetActive(true);
  engine.RunFrame();

  // The whole listing arrives as one message after the greeting, with each shape indented by four
  // spaces under its mesh.
  EXPECT_EQ(warnings, (std::vector<std::string>{"hello", "Body\n    Smile\n    Blink\nEyes\n    Wide\nHat\n"}));
}

TEST(TestScriptTest, RestartLoadsTheTestGameplayScene) {
  Engine engine;
  engine.AddScene("Menu", [](Engine& e) { e.CreateObject("menu").AddComponent<TestScript>(); });
  engine.AddScene("Gameplay Test", [](Engine& e) { e.CreateObject("arena"); });
  engine.LoadScene("Menu");
  engine.RunFrame();
  ASSERT_EQ(engine.ActiveSceneName(), "Menu");
  engine.FindObjectOfType<TestScript>()->Restart();
  engine.RunFrame();
  // The name shows which scene is active, and the arena shows that its builder ran. Restart has to
  // ask for the scene by this exact name.
  EXPECT_EQ(engine.ActiveSceneName(), "Gameplay Test");
  EXPECT_NE(engine.FindObject("arena"), nullptr);
}

}  // namespace
}  // namespace zorv

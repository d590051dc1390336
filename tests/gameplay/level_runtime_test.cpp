/*
 * Exercises the level-side components in a bare engine, with small scenes built by hand, and
 * checks what delays, HUD calls, contacts and the level layout leave behind. The fixture holds the
 * engine and a log capture, and its helpers create the handler and plain objects. A test wires
 * handles, makes its calls, advances the engine by frames or seconds and only then looks at the
 * objects, since most effects appear while frames run. Order matters in the setup: the HUD has to
 * exist before a handler that is to find it, and the static level number is set before the layout
 * component is added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "flow/game_play_hud.h"
#include "flow/player_position_manager.h"
#include "flow/progress_keys.h"
#include "gameplay/final_destination.h"
#include "gameplay/level_handler.h"
#include "gameplay/respawn.h"
#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/kits/follow_camera.h"
#include "platform/kits/vehicle_controller.h"
#include "platform/services/progress_store.h"
#include "platform/world/collider.h"

namespace zorv {
namespace {

// Slack for timing checks: a change is only seen after a whole frame, so a 1 s delay may show up
// as late as about 1.0167 s.
constexpr double kFrame = 1.0 / 60.0;

class LevelRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Listen(engine.log());
    engine.RunFrame();  // time starts at zero
  }

  // Keeps the object as well as returning the component, so that a test can switch the whole
  // handler object off. A second call in one test overwrites handlerObj.
  LevelHandler& MakeHandler() {
    handlerObj = &engine.CreateObject("LevelHandler");
    return handlerObj->AddComponent<LevelHandler>();
  }
  // The active state is set before the caller adds components and before another frame runs.
  GameObject& Make(const char* name, bool active = true) {
    GameObject& o = engine.CreateObject(name);
    o.SetActive(active);
    return o;
  }
  // Game seconds until `done` holds, or -1 when it does not within `limit`.
  double GameSecondsUntil(const std::function<bool()>& done, double limit = 20) {
    // The limit counts game time, so the clock must be running or the loop would not end. A frame
    // is run before the first question, so a condition that already holds gives one frame's time,
    // not 0.
    const double start = engine.clock().Time();
    while (engine.clock().Time() - start < limit) {
      engine.RunFrame();
      if (done()) return engine.clock().Time() - start;
    }
    return -1;
  }

  Engine engine;
  GameObject* handlerObj = nullptr;
  testing_support::LogCapture capture{testing_support::LogCapture::Keep::Problems};
  // Bound to the capture's lines, so it must stay declared after `capture`: members are
  // constructed in the order they are declared.
  std::vector<std::string>& problems = capture.lines;
};

TEST_F(LevelRuntimeTest, DelayIsTakenAtTheCallAndEachStepKeepsItsOwn) {
  LevelHandler& h = MakeHandler();
  GameObject& a = Make("A", false);
  GameObject& b = Make("B", false);
  GameObject& c = Make("C", true);

  // A is requested under 5 and B under 1. If waiting steps read the field when they fire, the
  // later 3 would govern both.
  h.SetActivationTime(5);
  h.ObjectToEnableAfterTime(a.GetHandle());
  h.SetActivationTime(1);
  h.ObjectToEnableAfterTime(b.GetHandle());
  h.SetActivationTime(3);  // later calls only
  // Deactivation has a delay of its own: C must go at 4 s, not at the activation time of 3.
  h.TimeToDeactivate = 4;
  h.ObjectToDeactiveAfterTime(c.GetHandle());

  struct Expect {
    GameObject* obj;
    bool activeAtEnd;
    double delay;
  };
  std::vector<Expect> expected{{&b, true, 1}, {&c, false, 4}, {&a, true, 5}};
  // -1 means no change seen yet. An object that never changes keeps it and fails the lower bound
  // below.
  std::vector<double> changedAt(expected.size(), -1);
  const double start = engine.clock().Time();
  // Runs past the longest delay, 5 s, and records just the first frame in which each object
  // reached its end state.
  while (engine.clock().Time() - start < 6) {
    engine.RunFrame();
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (changedAt[i] < 0 && expected[i].obj->ActiveSelf() == expected[i].activeAtEnd)
        changedAt[i] = engine.clock().Time() - start;
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].obj->Name());
    EXPECT_GE(changedAt[i], expected[i].delay - 1e-6);
    EXPECT_LE(changedAt[i], expected[i].delay + kFrame + 1e-6);
  }
}

TEST_F(LevelRuntimeTest, LaterDelayChangeDoesNotMoveAWaitingStep) {
  LevelHandler& h = MakeHandler();
  GameObject& a = Make("A", false);
  h.SetActivationTime(5);
  h.ObjectToEnableAfterTime(a.GetHandle());
  engine.RunSeconds(1);
  h.SetActivationTime(1);
  // One of the 5 seconds has already passed, so 4 remain. A step restarted with the new delay
  // would show the object after about 1 s.
  const double shownAfter = GameSecondsUntil([&] { return a.ActiveSelf(); });
  EXPECT_NEAR(shownAfter, 4, kFrame + 1e-6);
}

TEST_F(LevelRuntimeTest, PauseHoldsADelayedActivationBack) {
  LevelHandler& h = MakeHandler();
  GameObject& a = Make("A", false);
  h.ObjectToEnableAfterTime(a.GetHandle());  // default 2 s
  engine.RunSeconds(1);
  engine.clock().SetTimeScale(GamePlayHud::kPausedTimeScale);
  engine.RunSeconds(60);
  EXPECT_FALSE(a.ActiveSelf());
  engine.clock().SetTimeScale(1);
  // 1 s before the pause and 0.9 s after it make about 1.9 of the 2 s; the next 0.2 s goes past
  // it. Had the pause counted, the object would be active already.
  engine.RunSeconds(0.9);
  EXPECT_FALSE(a.ActiveSelf());
  engine.RunSeconds(0.2);
  EXPECT_TRUE(a.ActiveSelf());
}

TEST_F(LevelRuntimeTest, FollowCameraAngleIsSetOnceAfterHalfASecond) {
  LevelHandler& h = MakeHandler();
  auto& cam = Make("Camera").AddComponent<FollowCamera>();
  h.followCamera = cam.HandleAs<FollowCamera>();
  cam.horizontalAngle = 10;
  h.ChangeFollowCameraXvalue(90);
  // Stops one frame short of the half second, and the next run ends one frame beyond it, so the
  // write is pinned between the two.
  engine.RunSeconds(0.5 - kFrame);
  EXPECT_EQ(cam.horizontalAngle, 10);
  engine.RunSeconds(2 * kFrame);
  EXPECT_EQ(cam.horizontalAngle, 90);
  cam.AddLookInput(5, 0);  // the player turns the camera afterwards; nothing writes it again
  engine.RunSeconds(2);
  // 90 from the handler plus 5 from the player. A step that kept writing would have put it back to
  // 90.
  EXPECT_EQ(cam.horizontalAngle, 95);
}

TEST_F(LevelRuntimeTest, DeactivatingTheHandlerCancelsEveryWaitingStep) {
  LevelHandler& h = MakeHandler();
  GameObject& a = Make("A", false);
  GameObject& b = Make("B", true);
  auto& cam = Make("Camera").AddComponent<FollowCamera>();
  h.followCamera = cam.HandleAs<FollowCamera>();
  h.ObjectToEnableAfterTime(a.GetHandle());
  h.ObjectToDeactiveAfterTime(b.GetHandle());
  h.ChangeFollowCameraXvalue(90);
  // Shorter than the camera's 0.5 s, the shortest of the three delays, so all three steps are
  // still waiting when the handler goes off.
  engine.RunSeconds(0.25);
  handlerObj->SetActive(false);
  engine.RunSeconds(0.1);
  handlerObj->SetActive(true);
  // Long enough for each delay to run out again, which shows that switching the handler back on
  // neither resumes nor restarts a step.
  engine.RunSeconds(5);
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_EQ(cam.horizontalAngle, 0);
}

TEST_F(LevelRuntimeTest, PlayerTakesWorldPositionAndRotationOfTheTarget) {
  LevelHandler& h = MakeHandler();
  GameObject& player = Make("Player");
  GameObject& parent = Make("Spot");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  // A child of a moved and turned parent has local values that differ from its world values (30
  // degrees local, 120 in the world), so copying the local ones would fail.
  GameObject& spot = engine.CreateObject("SpotChild", &parent);
  spot.transform().SetLocalPosition({0, 1, 2});
  spot.transform().SetLocalEulerAngles({0, 30, 0});
  h.ControllerPlayerObj = player.GetHandle();

  h.ChangeTransformOfPlayer(spot.GetHandle());
  const Vec3 p = player.transform().Position(), want = spot.transform().Position();
  EXPECT_NEAR(p.x, want.x, 1e-4);
  EXPECT_NEAR(p.y, want.y, 1e-4);
  EXPECT_NEAR(p.z, want.z, 1e-4);
  EXPECT_NEAR(Angle(player.transform().Rotation(), spot.transform().Rotation()), 0, 1e-2);

  h.ChangeTransformOfPlayer({});  // an empty target is a level data fault: nothing moves
  EXPECT_EQ(player.transform().Position(), p);
}

TEST_F(LevelRuntimeTest, CarCameraIsSwitchedOffWhenThereIsOne) {
  LevelHandler& h = MakeHandler();
  h.DisableCarCamera();  // no car in the level: nothing to do
  GameObject& carCam = Make("CarCamera");
  auto& car = Make("Car").AddComponent<VehicleController>();
  car.vehicleCamera = carCam.GetHandle();
  // The handler is never given the car, so the call has to find the controller by itself. The
  // empty problem list afterwards covers the earlier call without a car too.
  h.DisableCarCamera();
  EXPECT_FALSE(carCam.ActiveSelf());
  EXPECT_TRUE(problems.empty());
}

// The HUD as the gameplay scene has it: its object with the level-complete panel.
struct HudRig {
  GameObject* canvas;
  GamePlayHud* hud;
  GameObject* panel;
};
// The panel starts hidden, so finding it active later proves that the HUD opened it.
HudRig MakeHud(Engine& e) {
  GameObject& canvas = e.CreateObject("HUDCanvas");
  auto& hud = canvas.AddComponent<GamePlayHud>();
  GameObject& panel = e.CreateObject("LevelComplete", &canvas);
  panel.SetActive(false);
  hud.LevelComplete = panel.GetHandle();
  return {&canvas, &hud, &panel};
}

TEST_F(LevelRuntimeTest, LevelCompleteReachesTheHudOnlyWhileItIsShown) {
  HudRig rig = MakeHud(engine);
  LevelHandler& h = MakeHandler();
  // Nothing assigned this handle and no frame has run since the handler was added: it found the
  // canvas by itself. It points at the object, not at the HUD component.
  ASSERT_EQ(h.gamePlayHUD.Get(), rig.canvas);
  engine.RunFrame();

  h.HideShowGamePlayHUD(false);
  for (int i = 0; i < 100; ++i) {
    h.LevelComplete();
    engine.RunFrame();
  }
  EXPECT_EQ(engine.store().GetInt(keys::kCoins), 0);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();  // a quiet no-op, not a warning per call

  h.HideShowGamePlayHUD(true);
  h.LevelComplete();
  engine.RunFrames(3);
  // Exactly one reward: the hundred calls made while hidden were dropped, not saved up.
  EXPECT_EQ(engine.store().GetInt(keys::kCoins), GamePlayHud::kWinReward);
  EXPECT_TRUE(rig.panel->ActiveSelf());
}

TEST_F(LevelRuntimeTest, HudIsLookedUpOnItsObjectAtEachCall) {
  HudRig rig = MakeHud(engine);
  LevelHandler& h = MakeHandler();
  engine.RunFrame();
  // Only the component goes; the canvas stays, so the handler's handle still leads to a living
  // object without a HUD.
  engine.Destroy(*rig.hud);
  engine.RunFrame();
  h.LevelComplete();  // the HUD component is gone from its object
  h.ClickSound();
  h.PlayMuteBGMusic(false);
  engine.RunFrames(3);
  EXPECT_EQ(engine.store().GetInt(keys::kCoins), 0);

  GameObject& panel = engine.CreateObject("LevelComplete2", rig.canvas);
  panel.SetActive(false);
  // A new HUD on the same canvas must be picked up without telling the handler, which a component
  // pointer remembered from the start could not do.
  rig.canvas->AddComponent<GamePlayHud>().LevelComplete = panel.GetHandle();
  h.LevelComplete();
  engine.RunFrames(3);
  EXPECT_TRUE(panel.ActiveSelf());
}

// A level copied in by the loader wakes before the HUD of the scene has run its hooks.
TEST_F(LevelRuntimeTest, HandlerOfALevelThatWakesBeforeTheHudStillFindsIt) {
  struct Loader : Component {
    void OnCreate() override { engine().CreateObject("Level").AddComponent<LevelHandler>(); }
  };
  engine.AddScene("Play", [](Engine& e) {
    // Must stay ahead of MakeHud, because this order is what lets the level wake first.
    e.CreateObject("LevelLoader").AddComponent<Loader>();
    MakeHud(e);
  });
  engine.LoadScene("Play");
  engine.RunFrame();
  auto* h = engine.FindObjectOfType<LevelHandler>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->gamePlayHUD.Get(), engine.FindObject("HUDCanvas"));
}

TEST_F(LevelRuntimeTest, RouteMarkerHandsOverOnlyToThePlayer) {
  GameObject& marker = Make("Marker");
  GameObject& next = Make("NextMarker");
  marker.AddComponent<FinalDestination>().NextPath = next.GetHandle();
  engine.RunFrame();
  // The marker was given an active object and hid it by itself; the hand-over below shows it
  // again.
  EXPECT_FALSE(next.ActiveSelf());

  GameObject& enemy = Make("Enemy");
  enemy.SetTag("Enemy");
  // The contact is handed over directly, so the objects need no colliders and the tag alone
  // decides.
  engine.DeliverContact(marker, ContactEvent::TriggerEnter, Contact{enemy.GetHandle()});
  EXPECT_FALSE(next.ActiveSelf());
  EXPECT_TRUE(marker.ActiveSelf());

  GameObject& player = Make("Hero");
  player.SetTag("Player");
  engine.DeliverContact(marker, ContactEvent::TriggerEnter, Contact{player.GetHandle()});
  EXPECT_TRUE(next.ActiveSelf());
  EXPECT_FALSE(marker.ActiveSelf());
}

TEST_F(LevelRuntimeTest, RespawnAreaPutsAnyEnteringBodyBackAtItsNode) {
  GameObject& node = Make("Node");
  node.transform().SetPosition({-20, 5, 0});
  GameObject& area = Make("Pit");
  auto& box = area.AddComponent<BoxCollider2D>();
  // Around the origin this spans x from -5 to 5 and y from -1 to 1: the crate at x = 30 is
  // outside, and (1, 0.5) is inside.
  box.size = {10, 2};
  box.isTrigger = true;
  area.AddComponent<Respawn>().RespawnNode = node.GetHandle();

  GameObject& crate = Make("Crate");  // no tag is asked for
  crate.AddComponent<CircleCollider2D>();
  crate.transform().SetPosition({30, 0, 0});
  crate.transform().SetEulerAngles({0, 0, 40});
  const Quat turned = crate.transform().Rotation();
  engine.RunFrames(2);
  EXPECT_EQ(crate.transform().Position(), (Vec3{30, 0, 0}));

  crate.transform().SetPosition({1, 0.5f, 0});
  engine.RunFrames(2);  // a frame is shorter than a physics step
  EXPECT_EQ(crate.transform().Position(), node.transform().Position());
  // Only the position is taken from the node; the crate keeps its 40 degree turn.
  EXPECT_EQ(crate.transform().Rotation(), turned);
}

TEST_F(LevelRuntimeTest, LevelLayoutKeepsOnlyTheChosenLevel) {
  struct Case {
    int level;
    bool holder;
  };
  // Level 2 picks one of five entries, level 7 lies past the end so that no item survives, and the
  // last case leaves out the holder.
  for (const Case c : {Case{2, true}, Case{7, true}, Case{2, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.holder ? " with holder" : " without holder"));
    // Handles, because items that are not chosen get destroyed and a handle then tests false.
    std::vector<Handle<GameObject>> items, markers;
    for (int i = 0; i < 5; ++i) {
      GameObject& item = Make("Item", false);
      items.push_back(item.GetHandle());
      GameObject& marker = Make("Start");
      marker.transform().SetPosition({static_cast<float>(i), 0, 3});
      marker.transform().SetEulerAngles({0, 45.0f * static_cast<float>(i), 0});
      markers.push_back(marker.GetHandle());
    }
    GameObject& holder = Make("PlayerHolder");
    holder.transform().SetPosition({100, 0, 0});
    // Static, so the value outlives each case and has to be set before the layout component is
    // added.
    PlayerPositionManager::currentLevel = c.level;
    auto& layout = Make("Layout").AddComponent<PlayerPositionManager>();
    layout.levelItems = items;
    layout.playerPositions = markers;
    if (c.holder) layout.playerHolder = holder.GetHandle();
    engine.RunFrames(2);

    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE("index " + std::to_string(i));
      const auto at = static_cast<std::size_t>(i);
      const bool chosen = i == c.level;
      EXPECT_EQ(static_cast<bool>(items[at]), chosen);
      if (chosen) {
        EXPECT_TRUE(items[at]->ActiveSelf());
      }
      // Without a holder the markers are left alone and all stay active. With one, level 7 matches
      // no index, so all five go off.
      EXPECT_EQ(markers[at]->ActiveSelf(), chosen || !c.holder);
    }
    // The holder moves only when it was assigned and the level has a marker; otherwise it stays at
    // x = 100.
    const bool moves = c.holder && c.level < 5;
    const Vec3 want = moves ? markers[static_cast<std::size_t>(c.level)]->transform().Position() : Vec3{100, 0, 0};
    EXPECT_EQ(holder.transform().Position(), want);
    if (moves) {
      EXPECT_NEAR(
          Angle(holder.transform().Rotation(), markers[static_cast<std::size_t>(c.level)]->transform().Rotation()), 0,
          1e-2);
    }
  }
}

}  // namespace
}  // namespace zorv

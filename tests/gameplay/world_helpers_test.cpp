// Map edge markers, the minimap camera, the mover, the car's exit button and the fuel gauge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "expect_near.h"
#include "flow/progress_keys.h"
#include "gameplay/car_exit_helper.h"
#include "gameplay/fuel_meter_game.h"
#include "gameplay/map_point.h"
#include "gameplay/mid_point.h"
#include "gameplay/minmap.h"
#include "gameplay/move_towards.h"
#include "platform/kits/vehicle_controller.h"
#include "platform/kits/vehicle_enter_exit.h"
#include "platform/services/progress_store.h"
#include "platform/world/effects.h"

namespace zorv {
namespace {

using testing_support::ExpectNear;
// Floats near 300 are about 0.00003 apart, so computed positions get a small tolerance instead of
// an exact comparison.
constexpr float kNear = 1e-3f;

class WorldHelpersTest : public testing_support::EngineFixture {};

// ---- MapPoint and MidPoint -------------------------------------------------

class MapMarkerTest : public WorldHelpersTest {
 protected:
  void SetUp() override {
    // The name given here has to match the one put into MapPointMidPoint below, since the map
    // point finds its marker template by that string.
    engine.resources().Register("UI/MapMarker", [](GameObject& o) {
      o.AddComponent<SpriteRenderer>();
      o.AddComponent<MidPoint>();
    });
    player.SetTag("Player");
    destination.AddComponent<SpriteRenderer>();
    destination.transform().SetPosition({300, 0, 0});
    // The object stays inactive while its component is added and filled in, so the map point first
    // comes alive with its template name already set.
    destination.SetActive(false);
    destination.AddComponent<MapPoint>().MapPointMidPoint = "UI/MapMarker";
    destination.SetActive(true);
    engine.RunFrames(2);  // the map point makes its marker, the marker starts
  }
  // Both pointers are followed without a check, so this may be called only once SetUp has run its
  // frames and the map point holds a marker.
  [[nodiscard]] GameObject& Marker() const {
    return *destination.GetComponent<MapPoint>()->MapPointMidPointInstance.Get();
  }
  [[nodiscard]] bool MarkerIconOn() const { return Marker().GetComponent<SpriteRenderer>()->IsVisible(); }
  [[nodiscard]] bool PointIconOn() const { return destination.GetComponent<SpriteRenderer>()->IsVisible(); }

  GameObject& player = engine.CreateObject("player");
  GameObject& destination = engine.CreateObject("destination");
};

// The marker sits 250 units from the player along the line to the destination, raised by 5. For
// the diagonal case the offset (300, 0, 400) has length 500 and direction (0.6, 0, 0.8), which
// gives (150, 0, 200) from the player and so (150, 5, -200). At 200 units the marker overshoots to
// x = 350, and that is when its icon is hidden. On the spot there is no direction, so it stays
// above the player.
TEST_F(MapMarkerTest, MarkerStandsTwoHundredFiftyUnitsTowardsTheDestinationAndSwapsIconsInside) {
  struct Case {
    const char* name;
    Vec3 playerAt;
    Vec3 markerAt;
    // True when the destination is less than 250 units away: the destination then shows its own
    // icon and the marker hides its one. Standing at x = 49 leaves 251 units, which still counts
    // as far.
    bool near;
  };
  const Case cases[] = {
      {"300 units off", {0, 0, 0}, {250, 5, 0}, false},
      {"200 units off", {100, 0, 0}, {350, 5, 0}, true},
      {"just outside the radius", {49, 0, 0}, {299, 5, 0}, false},
      {"on the spot", {300, 0, 0}, {300, 5, 0}, true},
      {"500 units off, diagonally", {0, 0, -400}, {150, 5, -200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.transform().SetPosition(c.playerAt);
    engine.RunFrame();
    ExpectNear(Marker().transform().Position(), c.markerAt, kNear);
    EXPECT_EQ(MarkerIconOn(), !c.near);
    EXPECT_EQ(PointIconOn(), c.near);
  }
}

TEST_F(MapMarkerTest, MarkerComesAndGoesWithItsMapPoint) {
  // The reference is taken before the switch-off, so the checks below show that the same marker
  // object is turned off and on again rather than replaced by a new one.
  GameObject& marker = Marker();
  destination.SetActive(false);
  // No frame runs in between, so the marker has to follow within the SetActive call itself.
  EXPECT_FALSE(marker.ActiveSelf());
  EXPECT_EQ(logLines.back(), "script was removed");
  destination.SetActive(true);
  EXPECT_TRUE(marker.ActiveSelf());
  EXPECT_EQ(logLines.back(), "script was added");
}

TEST_F(MapMarkerTest, MarkerFindsANewPlayerByTagWhenItsPlayerIsGone) {
  engine.Destroy(player);
  // This frame passes before another object carries the tag, so the marker has to get through a
  // moment with no player to follow.
  engine.RunFrame();
  GameObject& next = engine.CreateObject("nextPlayer");
  next.SetTag("Player");
  next.transform().SetPosition({0, 0, 100});
  engine.RunFrame();  // looks the new player up, nothing else this frame
  EXPECT_EQ(Marker().GetComponent<MidPoint>()->Player.Get(), &next);
  engine.RunFrame();
  // From (0, 0, 100) the offset to the destination is (300, 0, -100), about 316.2 long. Scaled to
  // 250 it becomes roughly (237.2, 0, -79.1), so the marker belongs near (237.2, 5, 20.9).
  const Vec3 towards = Vec3{300, 0, -100}.Normalized() * 250.0f;
  ExpectNear(Marker().transform().Position(), Vec3{0, 0, 100} + towards + Vec3{0, 5, 0}, kNear);
}

TEST_F(WorldHelpersTest, MapPointWithoutATemplateMakesNoMarker) {
  GameObject& point = engine.CreateObject("point");
  auto& map = point.AddComponent<MapPoint>();
  engine.RunFrames(2);
  EXPECT_FALSE(map.MapPointMidPointInstance);
  // Switching off and on runs the same path that drives a marker in the tests above. Nothing is
  // checked afterwards; getting through without a marker is the whole test.
  point.SetActive(false);
  point.SetActive(true);
}

// ---- Minmap ----------------------------------------------------------------

TEST_F(WorldHelpersTest, MinimapFollowsTheSelectedCharacterAtItsOwnHeight) {
  struct Case {
    int selected;
    int followed;  // < 0: none
  };
  // The stored number is an index into Players. With three characters 0 and 2 are valid, while 5
  // is out of range and must leave the camera where it stands.
  for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{5, -1}}) {
    SCOPED_TRACE(c.selected);
    engine.store().SetInt(keys::kSelectedPlayer, c.selected);
    std::vector<GameObject*> characters;
    GameObject& camera = engine.CreateObject("minimap");
    camera.transform().SetPosition({0, 80, 0});
    // Players is filled while the camera is inactive, so the minimap never comes alive with a
    // partial list.
    camera.SetActive(false);
    auto& minimap = camera.AddComponent<Minmap>();
    for (int i = 0; i < 3; ++i) {
      GameObject& ch = engine.CreateObject("character" + std::to_string(i));
      ch.transform().SetPosition({10.0f * static_cast<float>(i + 1), 1, -5.0f * static_cast<float>(i + 1)});
      minimap.Players.push_back(ch.GetHandle());
      characters.push_back(&ch);
    }
    camera.SetActive(true);
    engine.RunFrame();
    if (c.followed < 0) {
      ExpectNear(camera.transform().Position(), {0, 80, 0}, kNear);
    } else {
      GameObject& followed = *characters[static_cast<std::size_t>(c.followed)];
      // The character moves after the first frame, so the camera must keep following and not just
      // copy a starting position. Only x and z are taken over: the height stays 80 although the
      // character is at 3.
      followed.transform().SetPosition({-7, 3, 12});
      engine.RunFrame();
      ExpectNear(camera.transform().Position(), {-7, 80, 12}, kNear);
    }
    // Every case reuses the same object names, so the old set is removed and a frame run before
    // the next one is built.
    engine.Destroy(camera);
    for (GameObject* ch : characters) engine.Destroy(*ch);
    engine.RunFrame();
  }
}

// ---- MoveTowards -----------------------------------------------------------

TEST_F(WorldHelpersTest, MoverStepsAtItsSpeedAndLandsExactlyOnTheTarget) {
  GameObject& target = engine.CreateObject("target");
  target.transform().SetPosition({1, 0, 0});
  GameObject& mover = engine.CreateObject("mover");
  auto& move = mover.AddComponent<MoveTowards>();
  move.target = target.GetHandle();
  move.ChangeSpeed(6);  // 0.1 units a frame at 60 frames a second
  engine.RunFrame();    // the first frame takes no time

  engine.RunFrames(5);
  ExpectNear(mover.transform().Position(), {0.5f, 0, 0}, 1e-4f);
  // Five steps of 0.1 have covered half the way. Six more would reach 1.1, so the last one must be
  // cut short at the target, and the exact comparison allows no leftover rounding.
  engine.RunFrames(6);
  EXPECT_EQ(mover.transform().Position(), (Vec3{1, 0, 0}));

  GameObject& next = engine.CreateObject("next");
  next.transform().SetPosition({1, 0, -3});
  move.ChangeTarget(next.GetHandle());
  // Speed 60 is one unit a frame, so the three units to the new target take three frames. Two
  // leave the mover at z = -2, and the fourth is a spare that must not carry it past.
  move.ChangeSpeed(60);
  engine.RunFrames(2);
  ExpectNear(mover.transform().Position(), {1, 0, -2}, 1e-4f);
  engine.RunFrames(2);
  EXPECT_EQ(mover.transform().Position(), (Vec3{1, 0, -3}));
}

// ---- CarExitHelper ---------------------------------------------------------

TEST_F(WorldHelpersTest, CarExitButtonShowsOnlyAtOrBelowTheKitsSpeedLimit) {
  GameObject& buttons = engine.CreateObject("CarMobileButtons");
  buttons.SetActive(false);
  GameObject& exitButton = engine.CreateObject("CarExitButton");
  GameObject& car = engine.CreateObject("car");
  auto& controller = car.AddComponent<VehicleController>();
  controller.enterExitSpeedLimit = 5;
  controller.rollingDeceleration = 0;  // keeps the speed the test sets
  car.AddComponent<VehicleEnterExit>();
  auto& helper = engine.CreateObject("carHelper").AddComponent<CarExitHelper>();
  helper.CarMobileButtons = buttons.GetHandle();
  helper.CarExitButton = exitButton.GetHandle();

  // 50 is far above the limit of 5, so a helper that already watched the car would hide the button
  // in the next frame.
  controller.SetSpeed(50);
  engine.RunFrame();
  EXPECT_TRUE(exitButton.ActiveSelf()) << "not in a car yet: the button is left alone";

  helper.GetInsideCar();
  EXPECT_TRUE(buttons.ActiveSelf());
  struct Case {
    float speed;
    bool shown;
  };
  // The limit itself still counts as slow enough: 5 shows the button and 5.01 hides it. The order
  // makes each case flip the button, so none can pass on the state left by the one before.
  for (const Case& c : {Case{50, false}, Case{5, true}, Case{5.01f, false}, Case{0, true}}) {
    SCOPED_TRACE(c.speed);
    controller.SetSpeed(c.speed);
    engine.RunFrame();
    EXPECT_EQ(exitButton.ActiveSelf(), c.shown);
  }

  helper.GetOutOfCar();
  EXPECT_FALSE(buttons.ActiveSelf());
  controller.SetSpeed(50);
  engine.RunFrame();
  EXPECT_FALSE(exitButton.ActiveSelf()) << "the car stays known after getting out";
  // This call sets the buttons directly and works although nobody is in the car any more.
  helper.HideShowCarMobileButtons(true);
  EXPECT_TRUE(buttons.ActiveSelf());
}

// ---- FuelMeterGame ---------------------------------------------------------

TEST_F(WorldHelpersTest, FuelGaugeClimbsFortySevenStepsThenShowsTheWinDialog) {
  GameObject& needle = engine.CreateObject("NeedlePiviot");
  GameObject& win = engine.CreateObject("WinDialogue");
  win.SetActive(false);
  auto& gauge = engine.CreateObject("fuel").AddComponent<FuelMeterGame>();
  gauge.NeedlePiviot = needle.GetHandle();
  gauge.WinDialogue = win.GetHandle();
  engine.RunFrames(3);
  EXPECT_EQ(gauge.FuelValue, 0) << "nothing before filling starts";

  // Each step adds 5 to the value and turns the needle by 5 about z, so 47 steps mean 235. The
  // needle is compared by angle with some slack, because repeated rotations gather rounding
  // errors.
  auto expectSteps = [&](int steps) {
    EXPECT_EQ(gauge.FuelValue, 5 * steps);
    EXPECT_LT(Angle(needle.transform().LocalRotation(), Quat::Euler(0, 0, 5.0f * static_cast<float>(steps))), 0.1f);
  };
  gauge.StartFillingStatus(true);
  engine.RunFrames(20);
  gauge.StartFillingStatus(false);
  engine.RunFrames(10);
  expectSteps(20);  // held halfway

  gauge.StartFillingStatus(true);
  // Filling resumes from the held value: 20 + 27 = 47 steps. The dialog must still be hidden here,
  // as it takes one more filling frame, which adds no step of its own.
  engine.RunFrames(27);
  expectSteps(47);
  EXPECT_FALSE(win.ActiveSelf());
  engine.RunFrame();  // the 48th filling frame
  EXPECT_TRUE(win.ActiveSelf());
  engine.RunFrames(5);
  expectSteps(47);
}

}  // namespace
}  // namespace zorv

// The kit stand-ins: getting in and out of a car under its speed limit, the follow camera's
// writable look angle, the orbit camera's character index and the character controller.
#include <gtest/gtest.h>

#include <cmath>

#include "expect_near.h"
#include "platform/engine/engine.h"
#include "platform/kits/enemy_ai_controller.h"
#include "platform/kits/follow_camera.h"
#include "platform/kits/orbit_camera.h"
#include "platform/kits/third_person_controller.h"
#include "platform/kits/vehicle_controller.h"
#include "platform/kits/vehicle_enter_exit.h"

namespace zorv {
namespace {

using testing_support::ExpectNear;

// Runs the kit components inside a real engine, with a fresh Engine for each test. A test creates
// objects, adds components and sets their public fields, then calls methods or steps the engine
// and reads back transforms and state. Components reach other objects through handles, which are
// filled in before the call or frame that depends on them.
class KitsTest : public ::testing::Test {
 protected:
  Engine engine;
};

// Each row tries Enter and then Exit on a new car with a limit of 5. At 5.5 entry is refused, and
// the later Exit at speed 0 also returns false because nobody is driving. In the last row Exit at
// 30 is refused, so the driver stays in.
TEST_F(KitsTest, CarIsEnteredAndLeftOnlyAtOrBelowItsSpeedLimit) {
  struct Case {
    const char* name;
    float enterSpeed, exitSpeed;
    bool entered, exited;
  };
  const Case cases[] = {
      {"standing car", 0, 0, true, true},
      {"exactly at the limit", 5, 5, true, true},
      {"too fast to get in", 5.5f, 0, false, false},
      {"too fast to get out", 0, 30, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& player = engine.CreateObject("player");
    GameObject& playerCamera = engine.CreateObject("playerCamera");
    GameObject& car = engine.CreateObject("car");
    car.transform().SetPosition({10, 0, 0});
    GameObject& carCamera = car.AddChild("vehicleCamera");
    // Starts off because the refused row expects this camera to be inactive after Enter.
    carCamera.SetActive(false);
    auto& controller = car.AddComponent<VehicleController>();
    controller.enterExitSpeedLimit = 5;
    controller.vehicleCamera = carCamera.GetHandle();
    auto& doors = car.AddComponent<VehicleEnterExit>();
    doors.player = player.GetHandle();
    doors.playerCamera = playerCamera.GetHandle();
    // Nothing assigns the vehicle: the doors must find the controller on their own object. The
    // remaining checks depend on it, hence the assert.
    ASSERT_EQ(doors.Vehicle(), &controller);

    controller.SetSpeed(c.enterSpeed);
    EXPECT_EQ(doors.Enter(), c.entered);
    EXPECT_EQ(doors.IsDriving(), c.entered);
    EXPECT_EQ(player.ActiveSelf(), !c.entered);
    EXPECT_EQ(playerCamera.ActiveSelf(), !c.entered);
    EXPECT_EQ(carCamera.ActiveSelf(), c.entered);
    EXPECT_EQ(doors.Driver(), c.entered ? &player : nullptr);
    EXPECT_EQ(controller.controllable, c.entered);

    controller.SetSpeed(c.exitSpeed);
    EXPECT_EQ(doors.Exit(), c.exited);
    // Entering at 0 and failing to leave at 30 gives true; never having entered gives false
    // whatever Exit returned.
    const bool driving = c.entered && !c.exited;
    EXPECT_EQ(doors.IsDriving(), driving);
    EXPECT_EQ(player.ActiveSelf(), !driving);
    EXPECT_EQ(carCamera.ActiveSelf(), driving);
    if (c.exited) ExpectNear(player.transform().Position(), {8, 0, 0});  // beside the car

    engine.Destroy(player);
    engine.Destroy(playerCamera);
    engine.Destroy(car);
    engine.RunFrame();
  }
}

TEST_F(KitsTest, CarNobodyDrivesIgnoresThePedals) {
  GameObject& car = engine.CreateObject("car");
  auto& controller = car.AddComponent<VehicleController>();
  // Set once and never repeated, so the same held throttle moves the car as soon as it becomes
  // controllable.
  controller.SetInput(1, 0);
  engine.RunSeconds(1);
  EXPECT_EQ(controller.CurrentSpeed(), 0.0f);

  controller.controllable = true;
  engine.RunSeconds(1);
  EXPECT_NEAR(controller.CurrentSpeed(), controller.acceleration, 1.0f);
  EXPECT_GT(car.transform().Position().z, 0.0f);

  controller.controllable = false;  // the driver got out: it rolls to a stop
  engine.RunSeconds(4);
  // Exact zero: the slowdown has to end at rest, without overshooting into reverse or leaving a
  // small remainder.
  EXPECT_EQ(controller.CurrentSpeed(), 0.0f);
}

TEST_F(KitsTest, FollowCameraTakesAWrittenHorizontalAngle) {
  GameObject& hero = engine.CreateObject("hero");
  hero.transform().SetPosition({1, 0, 2});
  GameObject& cam = engine.CreateObject("camera");
  auto& follow = cam.AddComponent<FollowCamera>();
  follow.target = hero.GetHandle();
  follow.distance = 4;
  follow.height = 1.5f;
  follow.verticalAngle = 0;
  engine.RunFrame();
  ExpectNear(cam.transform().Position(), {1, 1.5f, -2});  // behind, looking along +z

  follow.horizontalAngle = 90;
  engine.RunFrame();
  // At 90 degrees the camera looks along +x, so it sits 4 units back on that axis: 1 - 4 = -3,
  // with z equal to the hero's 2.
  ExpectNear(cam.transform().Position(), {-3, 1.5f, 2});
  ExpectNear(cam.transform().Forward(), {1, 0, 0});
  EXPECT_EQ(follow.horizontalAngle, 90.0f);  // the kit keeps what was written

  // Look input is added to the angle at once, in degrees and without a frame: 90 - 30 = 60.
  follow.AddLookInput(-30, 0);
  EXPECT_EQ(follow.horizontalAngle, 60.0f);
}

TEST_F(KitsTest, OrbitCameraFollowsTheCharacterAtItsIndex) {
  GameObject& cam = engine.CreateObject("camera");
  auto& orbit = cam.AddComponent<OrbitCamera>();
  orbit.verticalAngle = 0;
  for (int i = 0; i < 3; ++i) {
    GameObject& ch = engine.CreateObject("character");
    ch.transform().SetPosition({static_cast<float>(10 * i), 0, 0});
    orbit.characters.push_back(ch.GetHandle());
  }
  // The characters stand at x 0, 10 and 20, so index 2 puts the camera at x 20.
  orbit.targetIndex = 2;
  engine.RunFrame();
  ExpectNear(cam.transform().Position(), {20, orbit.height, -orbit.distance});

  orbit.targetIndex = 5;  // no such character: the camera stays
  engine.RunFrame();
  ExpectNear(cam.transform().Position(), {20, orbit.height, -orbit.distance});
}

TEST_F(KitsTest, CharacterWalksToAPointOrAlongItsCameraRelativeInput) {
  GameObject& hero = engine.CreateObject("hero");
  auto& controller = hero.AddComponent<ThirdPersonController>();
  controller.walkSpeed = 2;
  controller.MoveTowards({3.3f, 7, -1.7f});
  // The way is about 3.71 units on the ground, or 1.86 seconds at speed 2, so three seconds leave
  // time to arrive and stop.
  engine.RunSeconds(3);
  EXPECT_EQ(hero.transform().Position(), (Vec3{3.3f, 0, -1.7f}));  // keeps its height
  EXPECT_FALSE(controller.IsMoving());

  GameObject& cam = engine.CreateObject("camera");
  auto& follow = cam.AddComponent<FollowCamera>();
  follow.horizontalAngle = 90;
  controller.followCamera = follow.HandleAs<FollowCamera>();
  controller.SetMoveInput(0, 1);  // "forward" is where the camera looks: +x
  engine.RunSeconds(1);
  EXPECT_NEAR(hero.transform().Position().x, 3.3f + 2.0f, 0.05f);
  EXPECT_NEAR(hero.transform().Position().z, -1.7f, 1e-4f);
  ExpectNear(hero.transform().Forward(), {1, 0, 0});
}

TEST_F(KitsTest, KitEnemyLosesHealthByTheDamageAndDiesOnce) {
  GameObject& spider = engine.CreateObject("spider");
  auto& ai = spider.AddComponent<EnemyAIController>();
  int deaths = 0;
  ai.onDeath.Add("count", [&deaths] { ++deaths; });
  // Health runs 50, 30, 10, -10: it is not clamped at zero, and the fourth hit changes nothing
  // because the enemy is already dead.
  ai.currentHealth = 50;
  ai.TakeDamage(20);
  EXPECT_EQ(ai.currentHealth, 30.0f);
  ai.TakeDamage(20);
  ai.TakeDamage(20);
  EXPECT_TRUE(ai.IsDead());
  ai.TakeDamage(20);
  EXPECT_EQ(ai.currentHealth, -10.0f);
  EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace zorv

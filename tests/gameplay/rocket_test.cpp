// The rocket launcher, the homing rocket's choice of target and flight, and what its impact
// costs: the direct hit, then the blast area, which an enemy takes once per three seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "expect_near.h"
#include "gameplay/health_manager.h"
#include "gameplay/homing_missile_launcher.h"
#include "gameplay/launcher_mechanics_handler.h"
#include "gameplay/rocket_damage_area_handler.h"
#include "platform/engine/engine.h"
#include "platform/world/audio.h"
#include "platform/world/collider.h"
#include "platform/world/effects.h"

namespace zorv {
namespace {

// An instance is named after the last part of its path, so the tests find this one as "Rocket",
// and the two registered below as "Blast" and "Explosion".
constexpr const char* kRocketPath = "Weapons/Rocket";
const Vec3 kNoTargetPoint{0, 5, 40};
const Quat kTemplateRotation = Quat::Euler(0, 45, 0);

// A launcher at the origin, the rocket with its blast area and explosion registered as
// templates, and enemies placed by each test. One physics step per frame.
struct RocketWorld {
  RocketWorld() {
    launcher = engine.CreateObject("Launcher").GetHandle();
    launcher->SetTag("Launcher");
    GameObject& aim = engine.CreateObject("NoTarget");
    aim.transform().SetPosition(kNoTargetPoint);
    noTarget = aim.GetHandle();

    // The capture copies noTarget when the template is registered, so the handle has to be filled
    // in above; registered earlier, the rockets would get an empty one.
    engine.resources().Register(kRocketPath, [aimPoint = noTarget](GameObject& o) {
      o.transform().SetRotation(kTemplateRotation);
      o.AddComponent<SphereCollider>().radius = 0.25f;
      auto& rocket = o.AddComponent<HomingMissile_Launcher>();
      rocket.explosiveDamage = "Weapons/Blast";
      rocket.explosion = "Weapons/Explosion";
      rocket.noTarget = aimPoint;
    });
    engine.resources().Register("Weapons/Blast", [](GameObject& o) {
      auto& area = o.AddComponent<SphereCollider>();
      area.isTrigger = true;
      area.radius = 3.0f;
      o.AddComponent<RocketDamage_AreaHandler>();
    });
    engine.resources().Register("Weapons/Explosion", [](GameObject& o) { o.AddComponent<ParticleSystem>(); });
  }

  Handle<HealthManager> Target(const std::string& name, const Vec3& at, float health = 1000.0f,
                               const std::string& tag = "Enemy") {
    GameObject& o = engine.CreateObject(name);
    o.SetTag(tag);
    o.transform().SetPosition(at);
    o.AddComponent<SphereCollider>();
    // MarkerShown reads Child(0), so the marker must stay the first child of the enemy.
    engine.CreateObject("Marker", &o);
    auto& h = o.AddComponent<HealthManager>();
    h.totalHealth = health;
    return h.HandleAs<HealthManager>();
  }

  // The rocket starts in the next frame, not in Instantiate, so the position set here is in time
  // to be the start of its flight. Tests must run a frame before they look at its target.
  Handle<HomingMissile_Launcher> Rocket(const Vec3& at) {
    GameObject* o = engine.Instantiate(kRocketPath);
    o->transform().SetPosition(at);
    return o->GetComponent<HomingMissile_Launcher>()->HandleAs<HomingMissile_Launcher>();
  }

  Engine engine{EngineSettings{.frameStep = 1.0 / 60.0, .fixedStep = 1.0 / 60.0}};
  Handle<GameObject> launcher, noTarget;
};

// False for a hidden marker and also for an enemy that is gone, so a test that expects false
// should know whether the enemy still lives.
[[nodiscard]] bool MarkerShown(const Handle<HealthManager>& enemy) {
  return enemy && enemy->gameObject().Child(0)->ActiveSelf();
}

[[nodiscard]] Handle<GameObject> ObjectOf(const Handle<HealthManager>& h) {
  return h ? h->gameObject().GetHandle() : Handle<GameObject>();
}

using testing_support::ExpectNear;
constexpr float kNear = 1e-3f;

TEST(RocketLauncherTest, SoundsAtOnceAndSpawnsTheRocketHalfASecondLater) {
  RocketWorld w;
  GameObject& spawn = w.engine.CreateObject("rocketSpawn_Point", w.launcher.Get());
  spawn.transform().SetLocalPosition({0, 1, 2});
  spawn.transform().SetLocalEulerAngles({0, -90, 0});
  auto& sound = w.launcher->AddComponent<AudioSource>();
  sound.clip = MakeClip("rocketLaunch", 1.0);
  auto& button = w.launcher->AddComponent<LauncherMechanics_Handler>();
  button.rocket = kRocketPath;
  button.rocketSpawn_Point = spawn.GetHandle();
  button.fireRocket = sound.HandleAs<AudioSource>();
  w.engine.RunFrame();

  const double clickedAt = w.engine.clock().Time();
  button.rocketLauncher_Clicked();
  EXPECT_TRUE(sound.IsPlaying());

  GameObject* rocket = nullptr;
  // Stops at the frame in which the rocket first appears, before it has flown on. The cap of 60
  // frames, one second, turns a rocket that does not come into a failed assertion.
  for (int frame = 0; frame < 60 && !rocket; ++frame) {
    w.engine.RunFrame();
    rocket = w.engine.FindObject("Rocket");
  }
  ASSERT_NE(rocket, nullptr);
  EXPECT_NEAR(w.engine.clock().Time() - clickedAt, 0.5, 1.0 / 60.0);
  ExpectNear(rocket->transform().Position(), {0, 1, 2}, kNear);
  EXPECT_LT(Angle(rocket->transform().Rotation(), kTemplateRotation), 0.01f)
      << "the template's rotation, not the spawn point's";
}

// The rocket is due 0.5 s after the click. Each case switches off at 0.2 s, the due time passes at
// 0.5 s, and the run goes on to 1.5 s, so a spawn that was merely put off would show up too.
TEST(RocketLauncherTest, ALauncherSwitchedOffBeforeItsRocketIsDueNeverSpawnsIt) {
  struct Case {
    const char* name;
    std::function<void(GameObject& holder, LauncherMechanics_Handler&, Engine&)> switchOff;
  };
  const Case cases[] = {
      {"the player gets into a car: the launcher's holder is hidden",
       [](GameObject& holder, LauncherMechanics_Handler&, Engine&) { holder.SetActive(false); }},
      {"the launcher component is switched off",
       [](GameObject&, LauncherMechanics_Handler& l, Engine&) { l.SetEnabled(false); }},
      {"the launcher is switched off and on again",
       [](GameObject&, LauncherMechanics_Handler& l, Engine&) {
         l.SetEnabled(false);
         l.SetEnabled(true);
       }},
      {"the launcher is destroyed", [](GameObject&, LauncherMechanics_Handler& l, Engine& e) { e.Destroy(l); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RocketWorld w;
    GameObject& holder = w.engine.CreateObject("Player");
    auto& launcher = holder.AddComponent<LauncherMechanics_Handler>();
    launcher.rocket = kRocketPath;
    w.engine.RunFrame();

    launcher.rocketLauncher_Clicked();
    w.engine.RunSeconds(0.2);
    // In the last case this destroys the launcher, so the lines below must not touch that
    // reference; they use the holder, which outlives it.
    c.switchOff(holder, launcher, w.engine);
    w.engine.RunSeconds(0.3);
    if (holder.ActiveSelf() == false) holder.SetActive(true);  // out of the car again
    w.engine.RunSeconds(1.0);
    EXPECT_EQ(w.engine.FindObject("Rocket"), nullptr);
  }
}

TEST(HomingRocketTest, AimsAtTheEnemyNearestToTheLauncher) {
  struct Case {
    const char* name;
    std::vector<Vec3> enemies;  // listed in this order
    std::size_t target;
  };
  // The rocket starts at (30, 0, 20), so "nearest to the rocket" would often pick another one.
  const Case cases[] = {
      {"equal distances keep the first listed", {{0, 0, 10}, {10, 0, 0}}, 0},
      {"equal distances, other order", {{10, 0, 0}, {0, 0, 10}}, 0},
      {"a strictly nearer later enemy wins", {{0, 0, 20}, {0, 0, -5}, {0, 0, 12}}, 1},
      {"measured from the launcher, not the rocket", {{0, 0, -8}, {25, 0, 20}}, 0},
  };
  // In the first case both enemies are 10 from the launcher while the second is nearer to the
  // rocket (28.3 against 31.6), and the first still wins. In the last, the distances from the
  // launcher are 8 and 32, from the rocket 41 and 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RocketWorld w;
    std::vector<Handle<HealthManager>> enemies;
    for (std::size_t i = 0; i < c.enemies.size(); ++i)
      enemies.push_back(w.Target("Enemy" + std::to_string(i), c.enemies[i]));
    auto rocket = w.Rocket({30, 0, 20});
    w.engine.RunFrame();

    ASSERT_TRUE(rocket);
    EXPECT_EQ(rocket->closestTarget, ObjectOf(enemies[c.target]));
    EXPECT_EQ(rocket->temp, ObjectOf(enemies[c.target]));
    EXPECT_TRUE(rocket->enemyFound);
    for (std::size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(MarkerShown(enemies[i]), i == c.target) << i;
    const Vec3 toTarget = (c.enemies[c.target] - Vec3{30, 0, 20}).Normalized();
    ExpectNear(rocket->transform().Forward(), toTarget, kNear);
  }
}

TEST(HomingRocketTest, FliesToWhereItsTargetStoodWhileTheMarkerFollowsTheNearest) {
  RocketWorld w;
  auto first = w.Target("First", {0, 0, 10});
  auto second = w.Target("Second", {0, 0, 20});
  const Vec3 start{0, 2, 0};
  auto rocket = w.Rocket(start);
  w.engine.RunFrame();  // starts: aims at First
  ASSERT_TRUE(MarkerShown(first));

  // This puts First 50 from the launcher, against 20 for Second, so the search changes its choice
  // while the flight path must not.
  first->transform().SetPosition({50, 0, 0});  // First walks away; Second is now the nearer
  w.engine.RunFrames(60);                      // half the flight
  const Vec3 destination{0, 0, 10};
  // The whole flight takes 120 frames. At half time easeOutExpo gives 1 - 2^(-10 * 0.5) = 0.96875,
  // so on its way from (0, 2, 0) to (0, 0, 10) the rocket stands at (0, 0.0625, 9.6875).
  const float covered = 1.0f - std::pow(2.0f, -5.0f);  // easeOutExpo at half time
  ExpectNear(rocket->transform().Position(), start + (destination - start) * covered, kNear);
  EXPECT_EQ(rocket->closestTarget, ObjectOf(second));
  EXPECT_TRUE(MarkerShown(second));
  EXPECT_FALSE(MarkerShown(first));

  // That makes 150 frames, past the end of the flight, which lets the position be compared with
  // the destination itself. First has left that spot, so there is no contact to end the rocket.
  w.engine.RunFrames(90);
  ASSERT_TRUE(rocket) << "it touched nothing, so it stays";
  ExpectNear(rocket->transform().Position(), destination, 1e-5f);
  EXPECT_TRUE(MarkerShown(second));
}

TEST(HomingRocketTest, WithNoEnemyLeftAimsAtTheNoTargetPoint) {
  {
    SCOPED_TRACE("no enemy at launch");
    RocketWorld w;
    auto rocket = w.Rocket({0, 0, 1});
    w.engine.RunFrame();
    EXPECT_EQ(rocket->closestTarget, w.noTarget);
    EXPECT_FALSE(rocket->enemyFound);
    w.engine.RunSeconds(2.1);
    ExpectNear(rocket->transform().Position(), kNoTargetPoint, 1e-5f);
  }
  {
    SCOPED_TRACE("enemies destroyed during the flight");
    RocketWorld w;
    auto first = w.Target("First", {0, 0, 30});
    auto second = w.Target("Second", {30, 0, 0});
    auto third = w.Target("Third", {0, 0, -40});
    auto rocket = w.Rocket({0, 2, 0});
    w.engine.RunFrame();
    ASSERT_EQ(rocket->closestTarget, ObjectOf(first));

    // First and Second are both 30 from the launcher, and the tie goes to First. Taking Second
    // away therefore must not change the target, nor hand it to Third at 40.
    w.engine.Destroy(second->gameObject());  // not the first listed: skipped by the search
    w.engine.RunFrames(2);
    EXPECT_EQ(rocket->closestTarget, ObjectOf(first));
    EXPECT_FALSE(MarkerShown(third));

    w.engine.Destroy(first->gameObject());  // the first listed: the rocket gives up its enemies
    w.engine.RunFrames(2);
    // Third is still alive at this point, so the rocket turns to the fallback point because the
    // first listed enemy is gone, not because no enemy is left.
    EXPECT_EQ(rocket->closestTarget, w.noTarget);
    w.engine.RunSeconds(2.1);
    ExpectNear(rocket->transform().Position(), {0, 0, 30}, 1e-5f);  // the flight keeps its destination
  }
}

TEST(HomingRocketTest, DirectHitCostsThreeHundredThenTheBlastOneHundredTen) {
  RocketWorld w;
  auto enemy = w.Target("Enemy", {0, 0, 10});
  auto rocket = w.Rocket({0, 0, 1});
  w.engine.RunFrame();
  ASSERT_TRUE(MarkerShown(enemy));

  Vec3 lastPosition;
  Quat lastRotation;
  // The pose is noted before each frame, so after the loop it is the last one the rocket had
  // before the frame of its contact, and the explosion must appear there. The limit of 180 frames
  // is one second more than the flight needs.
  for (int frame = 0; frame < 180 && rocket; ++frame) {
    lastPosition = rocket->transform().Position();
    lastRotation = rocket->transform().Rotation();
    w.engine.RunFrame();
  }
  ASSERT_FALSE(rocket) << "the rocket is gone after the contact";
  EXPECT_EQ(enemy->totalHealth, 700.0f);
  EXPECT_FALSE(MarkerShown(enemy));

  GameObject* explosion = w.engine.FindObject("Explosion");
  ASSERT_NE(explosion, nullptr);
  ExpectNear(explosion->transform().Position(), lastPosition, kNear);
  EXPECT_LT(Angle(explosion->transform().Rotation(), lastRotation), 0.01f);
  GameObject* blast = w.engine.FindObject("Blast");
  ASSERT_NE(blast, nullptr);
  auto blastHandle = blast->GetHandle();

  w.engine.RunFrame();  // the blast area meets the enemy at the next step
  EXPECT_EQ(enemy->totalHealth, 590.0f);
  w.engine.RunSeconds(2.0);
  EXPECT_FALSE(blastHandle);
  EXPECT_EQ(enemy->totalHealth, 590.0f);
}

TEST(HomingRocketTest, AnEnemyTakesOneBlastPerThreeSeconds) {
  RocketWorld w;
  // The three rockets cost 410, 300 and 410, or 1120 together, more than the default health of
  // 1000.
  auto enemy = w.Target("Enemy", {0, 0, 10}, 2000.0f);
  const Vec3 touching{0, 0, 9.5f};

  w.Rocket(touching);
  w.engine.RunFrames(4);
  EXPECT_EQ(enemy->totalHealth, 2000.0f - 300 - 110);

  w.engine.RunSeconds(1.0);
  w.Rocket(touching);
  w.engine.RunFrames(4);
  EXPECT_EQ(enemy->totalHealth, 2000.0f - 300 - 110 - 300) << "the second blast came too soon";

  // The refused second blast was only about 2.2 s ago. If it had restarted the wait, the third
  // would be refused as well, so this also shows that the three seconds run from the blast that
  // hurt. The expected rest is 2000 - 820 - 300 = 880.
  w.engine.RunSeconds(2.2);  // over three seconds since the first blast
  w.Rocket(touching);
  w.engine.RunFrames(4);
  EXPECT_EQ(enemy->totalHealth, 2000.0f - 2 * 410 - 300);
}

TEST(HomingRocketTest, ContactWithANonEnemyStillExplodesAndOnlyTheBlastHurtsEnemies) {
  RocketWorld w;
  auto enemy = w.Target("Enemy", {0, 0, 10});
  // It has health to lose and stands in the rocket's path at z = 8; the tag alone keeps it from
  // harm and from being chosen as the target.
  auto bystander = w.Target("Wall", {0, 0, 8}, 1000.0f, "Player");
  auto rocket = w.Rocket({0, 0, 1});
  w.engine.RunSeconds(2.0);

  EXPECT_FALSE(rocket);
  EXPECT_NE(w.engine.FindObject("Explosion"), nullptr);
  EXPECT_EQ(bystander->totalHealth, 1000.0f) << "neither the hit nor the blast hurts a non-enemy";
  // The rocket stops short at the wall, but its blast area of radius 3 still reaches the enemy two
  // units behind: 1000 - 110 = 890.
  EXPECT_EQ(enemy->totalHealth, 890.0f);
  EXPECT_FALSE(MarkerShown(enemy)) << "the rocket's target marker is hidden when it explodes";
}

}  // namespace
}  // namespace zorv

/*
 * Drives the shooting enemy through a real engine, frame by frame, and reads the outcome from the
 * scene: player health, facing, muzzle flash, tracer, clips and patrol position. The fixture sets
 * up one player per test, and MakeEnemy builds a fully wired enemy whose parts come back as raw
 * pointers. A test places the player, makes its enemy and then runs frames, since the behaviour
 * acts during a frame. Rounds of a loop share the engine and the player, so each round destroys
 * its enemy and runs one more frame before the next begins. The spin tests repeat under several
 * random seeds.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/enemy_shooting_ai.h"
#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"
#include "platform/world/collider.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

// Non-owning view of one enemy made by MakeEnemy. The pointers must not be used once the object
// has been destroyed, and a component taken off the enemy, as the player's death does to the
// behaviour, leaves its pointer dangling too.
struct Enemy {
  GameObject* obj;
  EnemyShooting_AI* ai;
  HealthManager* health;
  NavMeshAgent* agent;
  Animation* anim;
  GameObject* muzzle;
  ParticleSystem* tracer;

  [[nodiscard]] bool FlashOn() const { return muzzle->GetComponent<MeshRenderer>()->IsVisible(); }
  [[nodiscard]] bool TracerOn() const { return tracer->emission.enabled; }
};

class EnemyShootingTest : public ::testing::Test {
 protected:
  // The default seed lets plain TEST_F cases build the fixture without arguments, while a derived
  // fixture can pass its own seed before the engine exists.
  explicit EnemyShootingTest(std::uint64_t seed = 1) : engine(EngineSettings{.seed = seed}) {}

  void SetUp() override {
    playerObj = &engine.CreateObject("Player");
    playerObj->SetTag("Player");
    playerObj->AddComponent<SphereCollider>();
    player = &playerObj->AddComponent<HealthManager>();
    player->totalHealth = 100;
    player->isPlayer = true;
  }

  // An empty waypoint list gives an enemy that stands still, because patrolling is switched on
  // only when there is somewhere to go. Flash and tracer start off, so a test that later finds
  // them on knows the behaviour lit them.
  Enemy MakeEnemy(const Vec3& at, std::vector<Vec3> waypoints = {}, bool pingPong = false) {
    GameObject& o = engine.CreateObject("Enemy");
    o.SetTag("Enemy");
    o.transform().SetPosition(at);
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.speed = 5;
    auto& anim = o.AddComponent<Animation>();
    anim.AddClip("walk", 1);
    anim.AddClip("shooting", 0.5f);
    auto& health = o.AddComponent<HealthManager>();
    health.totalHealth = 100;
    GameObject& origin = engine.CreateObject("RayOrigin", &o);
    GameObject& muzzle = engine.CreateObject("MuzzleFlash", &o);
    muzzle.AddComponent<MeshRenderer>().SetEnabled(false);
    GameObject& tracerObj = engine.CreateObject("BulletTracer", &o);
    auto& tracer = tracerObj.AddComponent<ParticleSystem>();
    tracer.emission.enabled = false;

    auto& ai = o.AddComponent<EnemyShooting_AI>();
    ai.player = playerObj->GetHandle();
    ai.rayCast_Origin = origin.GetHandle();
    ai.muzzleFlash = muzzle.GetHandle();
    ai.bulletTracer = tracerObj.GetHandle();
    ai.petroling = !waypoints.empty();
    ai.pingPong = pingPong;
    for (const Vec3& w : waypoints) {
      // Waypoints are created without the enemy as their parent, unlike the ray origin, flash and
      // tracer. As children they would travel with the walker and could not be reached.
      GameObject& wp = engine.CreateObject("Waypoint");
      wp.transform().SetPosition(w);
      ai.patrollingArea.push_back(wp.GetHandle());
    }
    return {&o, &ai, &health, &agent, &anim, &muzzle, &tracer};
  }

  void PlacePlayer(const Vec3& at) { playerObj->transform().SetPosition(at); }

  Engine engine;
  GameObject* playerObj = nullptr;
  HealthManager* player = nullptr;
};

TEST_F(EnemyShootingTest, FiresOnlyWithinThirtyUnits) {
  struct Case {
    float distance;
    bool fires;
  };
  // The limit is exclusive: 29.9 fires and exactly 30.0 does not. Both rounds begin with flash and
  // tracer lit, so the far one shows that a frame out of range puts them out.
  for (const Case c : {Case{29.9f, true}, Case{30.0f, false}}) {
    SCOPED_TRACE("distance " + std::to_string(c.distance));
    PlacePlayer({c.distance, 0, 0});
    // The player outlives the round, so the damage from the first case has to be undone or the
    // second would see health below 100 without a shot.
    player->totalHealth = 100;
    Enemy e = MakeEnemy({0, 0, 0});
    e.tracer->emission.enabled = true;  // left on by an earlier engagement
    e.muzzle->GetComponent<MeshRenderer>()->SetEnabled(true);
    engine.RunFrame();

    EXPECT_EQ(e.ai->detected, c.fires);
    EXPECT_EQ(player->totalHealth < 100, c.fires);
    EXPECT_EQ(e.TracerOn(), c.fires);
    EXPECT_EQ(e.FlashOn(), c.fires);
    if (c.fires) {
      EXPECT_TRUE(e.anim->IsPlaying("shooting"));
      EXPECT_NEAR(e.obj->transform().Forward().x, 1, 1e-4);  // faces the player
      // An engaged agent gets the current distance as its stopping distance, which leaves it
      // nothing to walk.
      EXPECT_NEAR(e.agent->stoppingDistance, c.distance, 1e-4);
    }
    engine.Destroy(*e.obj);
    engine.RunFrame();
  }
}

TEST_F(EnemyShootingTest, DamageIsPerRenderedFrameWhateverTheTimeScale) {
  for (const double scale : {1.0, 0.0001}) {
    SCOPED_TRACE("time scale " + std::to_string(scale));
    PlacePlayer({10, 0, 0});
    player->totalHealth = 100;
    Enemy e = MakeEnemy({0, 0, 0});
    engine.clock().SetTimeScale(scale);
    engine.RunFrames(60);
    // Each frame of fire costs 0.1 health, so 60 frames take 6 and leave 94 at either scale.
    // Damage multiplied by scaled frame time would barely register at 0.0001. The tolerance covers
    // rounding from repeated float subtraction.
    EXPECT_NEAR(player->totalHealth, 94.0f, 1e-3);
    engine.Destroy(*e.obj);
    engine.RunFrame();
  }
}

TEST_F(EnemyShootingTest, WallInTheWayStopsFireButNotFacingAndHoldsThePatrol) {
  PlacePlayer({0, 0, 25});
  GameObject& wall = engine.CreateObject("Wall");
  wall.transform().SetPosition({0, 0, 12});
  wall.AddComponent<BoxCollider>().size = {10, 10, 1};
  // The enemy is about 25.5 units from the player, inside firing range. Its line of sight crosses
  // z = 12 at x = 2.6, and the wall spans x from -5 to 5, so the shot is blocked. Standing off the
  // axis also means that facing the player takes a real turn.
  Enemy e = MakeEnemy({5, 0, 0}, {{20, 0, 40}, {-20, 0, 40}});
  engine.RunFrames(30);

  EXPECT_TRUE(e.ai->detected);
  EXPECT_EQ(player->totalHealth, 100.0f);
  EXPECT_FALSE(e.TracerOn());
  const Vec3 toPlayer = (playerObj->transform().Position() - e.obj->transform().Position()).Normalized();
  EXPECT_NEAR(Dot(e.obj->transform().Forward(), toPlayer), 1, 1e-4);
  EXPECT_FALSE(e.agent->HasPath());  // no walking orders while engaged
  EXPECT_EQ(e.obj->transform().Position(), (Vec3{5, 0, 0}));
}

TEST_F(EnemyShootingTest, TriggersOnTheLineOfSightDoNotShieldThePlayer) {
  struct Case {
    const char* name;
    Vec3 at;
    Vec3 size;
  };
  // Both boxes lie on the ray before it gets to the player at z = 20: the pad begins at z = 17 and
  // the blast area fills z = 6 to 14. A ray that stopped at triggers would therefore miss the
  // player.
  const Case cases[] = {
      {"a pad the player stands on", {0, 0, 20}, {6, 2, 6}},
      {"a blast area between them", {0, 0, 10}, {8, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacePlayer({0, 0, 20});
    player->totalHealth = 100;
    GameObject& pad = engine.CreateObject("Pad");
    pad.transform().SetPosition(c.at);
    auto& box = pad.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = c.size;
    Enemy e = MakeEnemy({0, 0, 0});
    engine.RunFrames(10);
    // Ten frames at 0.1 each take exactly one point, so not a single frame was lost to the
    // trigger.
    EXPECT_NEAR(player->totalHealth, 99.0f, 1e-3);
    EXPECT_TRUE(e.TracerOn());
    engine.Destroy(*e.obj);
    engine.Destroy(pad);
    engine.RunFrame();
  }
}

TEST_F(EnemyShootingTest, DisarmedEnemyStopsFiringAndClearsTheOverlayFlag) {
  GameObject& overlay = engine.CreateObject("DamageImage");
  Image& image = overlay.AddComponent<Image>();
  // The overlay starts inactive, so finding it active later proves that the damage switched it on.
  overlay.SetActive(false);
  player->damageImage = overlay.GetHandle();
  PlacePlayer({10, 0, 0});
  Enemy e = MakeEnemy({0, 0, 0});
  engine.RunFrames(30);
  ASSERT_TRUE(overlay.ActiveSelf());
  ASSERT_GT(image.color.a, 0.0f);

  e.health->totalHealth = 0.5f;
  engine.RunFrame();
  // Health is sampled one frame after the enemy is weakened, so a last shot in that frame would
  // not count against it.
  const float health = player->totalHealth;
  engine.RunFrames(10);
  EXPECT_EQ(player->totalHealth, health);
  // Raising the flag three times shows that it is cleared on every frame, not once at the moment
  // of disarming.
  for (int i = 0; i < 3; ++i) {
    player->applyingDamage = true;  // another source sets it; the downed enemy keeps clearing it
    engine.RunFrame();
    EXPECT_FALSE(player->applyingDamage);
  }
  // The overlay may stay up for the rest of its flash period after the flag drops; two extra
  // frames allow for rounding to whole frames.
  engine.RunSeconds(HealthManager::kFlashPeriod + 2.0 / 60);
  EXPECT_FALSE(overlay.ActiveSelf());
  EXPECT_EQ(image.color.a, 0.0f);
}

TEST_F(EnemyShootingTest, PlayersDeathSilencesEveryShooter) {
  PlacePlayer({10, 0, 0});
  player->totalHealth = 0.5f;
  Enemy a = MakeEnemy({0, 0, 0});
  Enemy b = MakeEnemy({0, 0, 20});
  // Both enemies are in range, at 10 and about 22.4 units. Even one shooter would take 1.0 health
  // in ten frames, twice what the player has left.
  engine.RunFrames(10);

  ASSERT_TRUE(player->isDead);
  EXPECT_EQ(a.obj->GetComponent<EnemyShooting_AI>(), nullptr);
  EXPECT_EQ(b.obj->GetComponent<EnemyShooting_AI>(), nullptr);
  EXPECT_TRUE(a.obj->GetComponent<HealthManager>());  // only the behaviour goes
}

TEST_F(EnemyShootingTest, PatrolWalksTheWaypointsInOrder) {
  PlacePlayer({0, 0, 1000});
  const std::vector<Vec3> route{{0, 0, 5}, {5, 0, 10}, {0, 0, 15}};
  for (const bool pingPong : {false, true}) {
    SCOPED_TRACE(pingPong ? "ping-pong" : "one way");
    Enemy e = MakeEnemy({0, 0, 0}, route, pingPong);
    std::vector<int> reached;
    // Twenty seconds are ample: the route is about 19.1 units long, roughly 4 s at speed 5, and
    // the way back to the start adds 10 units.
    for (int frame = 0; frame < 60 * 20; ++frame) {
      engine.RunFrame();
      // An index is noted only when it differs from the last one, so resting on a waypoint for
      // many frames counts as one visit. The exact comparison requires the agent to land on the
      // point itself.
      for (std::size_t i = 0; i < route.size(); ++i)
        if (e.obj->transform().Position() == route[i] && (reached.empty() || reached.back() != static_cast<int>(i)))
          reached.push_back(static_cast<int>(i));
    }
    ASSERT_GE(reached.size(), 3u);
    EXPECT_EQ(std::vector<int>(reached.begin(), reached.begin() + 3), (std::vector<int>{0, 1, 2}));
    if (pingPong) {
      ASSERT_GE(reached.size(), 4u);
      // After the last waypoint the walker heads straight for the first one; it does not retrace
      // its steps through waypoint 1.
      EXPECT_EQ(reached[3], 0);
    } else {
      EXPECT_EQ(reached.size(), 3u);
      EXPECT_EQ(e.obj->transform().Position(), route[2]);
    }
    engine.Destroy(*e.obj);
    engine.RunFrame();
  }
}

// An engagement leaves the agent's stopping distance at the player's distance; the patrol
// must still land on its waypoints afterwards.
TEST_F(EnemyShootingTest, PatrolGoesOnAfterAnEngagement) {
  const std::vector<Vec3> route{{0, 0, 20}, {0, 0, 40}};
  PlacePlayer({0, 0, 1000});
  Enemy e = MakeEnemy({0, 0, 0}, route);
  engine.RunFrames(60);  // on the way to the first waypoint
  // After a second of walking the enemy is near z = 5, which puts this spot about 25.5 units away
  // and inside firing range.
  PlacePlayer({25, 0, 10});
  engine.RunFrames(60);
  ASSERT_TRUE(e.ai->detected);
  PlacePlayer({0, 0, 1000});
  engine.RunSeconds(20);
  EXPECT_EQ(e.obj->transform().Position(), route[1]);
  // The index has moved past the end of the two-point route, which is how a finished one-way
  // patrol is left.
  EXPECT_EQ(e.ai->currentWaypoint_number, 2);
}

// The distance is kept while neither end moves; moving either one, or overwriting the field,
// is seen on the next frame.
TEST_F(EnemyShootingTest, DistanceFollowsBothEnds) {
  PlacePlayer({10, 0, 0});
  Enemy e = MakeEnemy({0, 0, 0});
  engine.RunFrame();
  EXPECT_EQ(e.ai->currentDistance_FromPlayer, 10.0f);
  PlacePlayer({40, 0, 0});
  engine.RunFrame();
  EXPECT_EQ(e.ai->currentDistance_FromPlayer, 40.0f);
  EXPECT_FALSE(e.ai->detected);
  // The player is still at x = 40, so only the enemy's own move brings the distance down to 20.
  e.obj->transform().SetPosition({20, 0, 0});
  engine.RunFrame();
  EXPECT_EQ(e.ai->currentDistance_FromPlayer, 20.0f);
  EXPECT_TRUE(e.ai->detected);
  e.ai->currentDistance_FromPlayer = 99.0f;
  engine.RunFrame();
  EXPECT_EQ(e.ai->currentDistance_FromPlayer, 20.0f);
}

// The clips are found by position once; another Animation put in its place is asked afresh.
TEST_F(EnemyShootingTest, AnotherAnimationIsAskedForItsOwnClips) {
  PlacePlayer({0, 0, 1000});
  Enemy e = MakeEnemy({0, 0, 0}, {{0, 0, 30}});
  engine.RunFrames(2);
  ASSERT_TRUE(e.anim->IsPlaying("walk"));

  GameObject& body = engine.CreateObject("Body");
  auto& other = body.AddComponent<Animation>();
  other.AddClip("idle", 1.0f);
  other.AddClip("shooting", 0.5f);
  other.AddClip("walk", 1.0f);  // a different position than in the first
  // The first component has walk at position 0, where this one has idle. Reusing the old position
  // would start idle, which the checks below rule out.
  e.ai->anim = other.HandleAs<Animation>();
  e.anim->Stop();
  engine.RunFrames(2);
  EXPECT_TRUE(other.IsPlaying("walk"));
  EXPECT_FALSE(other.IsPlaying("idle"));
  EXPECT_FALSE(e.anim->IsPlaying());

  PlacePlayer({0, 0, 20});
  engine.RunFrame();
  EXPECT_TRUE(other.IsPlaying("shooting"));
  EXPECT_FALSE(other.IsPlaying("walk"));
  EXPECT_FALSE(e.anim->IsPlaying());
}

class MuzzleFlashSpinTest : public EnemyShootingTest, public ::testing::WithParamInterface<std::uint64_t> {
 protected:
  // The test runner stores the parameter before it creates the fixture, so GetParam can already be
  // used to seed the engine here.
  MuzzleFlashSpinTest() : EnemyShootingTest(GetParam()) {}
};

TEST_P(MuzzleFlashSpinTest, SpinsOneToFourDegreesAboutYPerFrameOfFire) {
  PlacePlayer({0, 0, 10});
  Enemy e = MakeEnemy({0, 0, 0});
  // Ten frames of at most 4 degrees add up to 40, so the angle does not wrap past 360 and plain
  // differences are valid steps.
  float last = e.muzzle->transform().LocalEulerAngles().y;
  for (int frame = 0; frame < 10; ++frame) {
    engine.RunFrame();
    const Vec3 euler = e.muzzle->transform().LocalEulerAngles();
    const float step = euler.y - last;
    EXPECT_GE(step, 1 - 1e-3);
    EXPECT_LE(step, 4 + 1e-3);
    EXPECT_NEAR(step, std::round(step), 1e-3);
    EXPECT_NEAR(euler.x, 0, 1e-3);
    EXPECT_NEAR(euler.z, 0, 1e-3);
    last = euler.y;
  }
}

// Bit for bit the turn of the random draw made from the Euler y step, frame after frame.
TEST_P(MuzzleFlashSpinTest, EachTurnIsTheDrawnAngleAboutYExactly) {
  PlacePlayer({0, 0, 10});
  Enemy e = MakeEnemy({0, 0, 0});
  // A second generator with the engine's seed predicts each draw. This holds only while the spin
  // is the sole user of the engine's generator, with one draw per frame; another draw anywhere in
  // the frame would shift the sequence.
  Random twin(GetParam());
  Quat want = e.muzzle->transform().LocalRotation();
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    engine.RunFrame();
    // The upper bound is exclusive, so this yields whole degrees from 1 to 4.
    const int degrees = twin.Range(1, 5);
    // The order of the product and the normalising on each step both affect float rounding, so
    // they must mirror the behaviour for the bits to agree after 40 frames.
    want = (Quat::AngleAxis(static_cast<float>(degrees), Vec3::Up()) * want).Normalized();
    const Quat got = e.muzzle->transform().LocalRotation();
    // Comparing bit patterns is stricter than comparing floats, which would accept 0.0 and -0.0 as
    // equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.x), std::bit_cast<std::uint32_t>(want.x));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.y), std::bit_cast<std::uint32_t>(want.y));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.z), std::bit_cast<std::uint32_t>(want.z));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.w), std::bit_cast<std::uint32_t>(want.w));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MuzzleFlashSpinTest, ::testing::Values(1u, 7u, 42u));

}  // namespace
}  // namespace zorv

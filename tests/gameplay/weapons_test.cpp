// The minigun's line of fire and fire button, the web projectile, and the short-lived effect
// objects (shells, sparks, blast areas) with the trail pulse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gameplay/health_manager.h"
#include "gameplay/hit_particles_enabler.h"
#include "gameplay/mini_gun_fire_script_handler.h"
#include "gameplay/rocket_damage_area_handler.h"
#include "gameplay/shell_remover_handler.h"
#include "gameplay/trail_effect_manager.h"
#include "gameplay/webcontroller.h"
#include "platform/engine/engine.h"
#include "platform/kits/enemy_ai_controller.h"
#include "platform/world/audio.h"
#include "platform/world/collider.h"
#include "platform/world/effects.h"
#include "platform/world/rigidbody.h"

namespace zorv {
namespace {

constexpr float kEnemyHealth = 1000.0f;
const Vec3 kOnTheLine{0, 0, 5};
const Vec3 kOffTheLine{20, 0, 5};

// A minigun at the origin firing along +z to its first child, with an enemy and a wall to move
// onto or off its line of fire.
class MiniGunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& tracer = engine.CreateObject("bulletTracer");
    tracerParticles = tracer.AddComponent<ParticleSystem>().HandleAs<ParticleSystem>();

    GameObject& gunObject = engine.CreateObject("MiniGun");
    audio = gunObject.AddComponent<AudioSource>().HandleAs<AudioSource>();
    // The gun fires towards its first child, so this one has to be created before other children.
    // The line ends at z = 10; the enemy at z = 5 and the wall at z = 3 both lie within it.
    engine.CreateObject("LineEnd", &gunObject).transform().SetLocalPosition({0, 0, 10});
    auto& g = gunObject.AddComponent<MiniGun_FireScript_Handler>();
    g.bulletTracer = tracer.GetHandle();
    g.miniGunFiring = clip;
    gun = g.HandleAs<MiniGun_FireScript_Handler>();

    GameObject& e = engine.CreateObject("Enemy");
    e.SetTag("Enemy");
    e.transform().SetPosition(kOffTheLine);
    e.AddComponent<BoxCollider>();
    auto& h = e.AddComponent<HealthManager>();
    h.totalHealth = kEnemyHealth;
    enemy = e.GetHandle();
    health = h.HandleAs<HealthManager>();

    GameObject& w = engine.CreateObject("Wall");
    w.transform().SetPosition({20, 0, 3});
    // Moved to x = 0, the wall covers z from 2.5 to 3.5 and so stands between the gun and the
    // enemy.
    w.AddComponent<BoxCollider>().size = {4, 4, 1};
    wall = w.GetHandle();

    engine.RunFrame();  // nothing on the line: the gun idles
  }

  // Flag, tracer, sound and clip must agree. Idle is not the plain opposite: a gun that has
  // changed only some of them satisfies neither, which makes a half-done switch show up.
  [[nodiscard]] bool Spinning() const {
    return gun->firing && tracerParticles->emission.enabled && audio->IsPlaying() && audio->clip == clip;
  }
  [[nodiscard]] bool Idle() const {
    return !gun->firing && gun->stopping && !tracerParticles->emission.enabled && !audio->IsPlaying() && !audio->clip;
  }
  [[nodiscard]] float Damage() const { return kEnemyHealth - health->totalHealth; }

  Engine engine;
  AudioClipRef clip = MakeClip("minigun", 1.0);
  Handle<MiniGun_FireScript_Handler> gun;
  Handle<ParticleSystem> tracerParticles;
  Handle<AudioSource> audio;
  Handle<GameObject> enemy, wall;
  Handle<HealthManager> health;
};

TEST_F(MiniGunTest, EnemyOnTheLineIsHurtFromTheSecondFrameOfTheBurst) {
  ASSERT_TRUE(Idle());

  enemy->transform().SetPosition(kOnTheLine);
  engine.RunFrame();
  EXPECT_TRUE(Spinning());
  EXPECT_EQ(Damage(), 0.0f) << "the first frame of a burst only spins up";
  EXPECT_EQ(gun->hit.gameObject, enemy);

  // After the spin-up each frame on target costs one health point, so these three frames make 3.
  engine.RunFrames(3);
  EXPECT_EQ(Damage(), 3.0f);

  enemy->transform().SetPosition(kOffTheLine);  // nothing on the line: the gun keeps its decision
  engine.RunFrames(2);
  EXPECT_TRUE(Spinning());
  EXPECT_EQ(Damage(), 3.0f);

  wall->transform().SetPosition({0, 0, 3});  // the line now ends on a wall
  engine.RunFrame();
  EXPECT_TRUE(Idle());

  // Unlike an empty line, the wall has ended the burst, so the next one is new: of the two frames
  // with the enemy back on the line, only the second costs a point, 3 + 1 = 4.
  wall->transform().SetPosition({20, 0, 3});
  enemy->transform().SetPosition(kOnTheLine);
  engine.RunFrames(2);
  EXPECT_EQ(Damage(), 4.0f) << "a new burst again spares its first frame";
}

TEST_F(MiniGunTest, ATriggerOnTheLineOfFireDoesNotBlindTheGun) {
  // A rocket's blast area around the target, as it lies for two seconds after the hit.
  GameObject& blast = engine.CreateObject("RocketBlast");
  blast.transform().SetPosition(kOnTheLine);
  auto& area = blast.AddComponent<SphereCollider>();
  area.isTrigger = true;
  // The sphere reaches from z = 1 to z = 9, so the line meets it well before the enemy. If
  // triggers counted, the untagged blast would be what the gun sees, and it would stop as for a
  // wall.
  area.radius = 4.0f;
  enemy->transform().SetPosition(kOnTheLine);
  engine.RunFrames(4);
  EXPECT_TRUE(Spinning());
  EXPECT_EQ(gun->hit.gameObject, enemy);
  EXPECT_EQ(Damage(), 3.0f);
}

TEST(MiniGunFramesTest, DamageCountsFramesNotTime) {
  for (double frameStep : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 120.0}) {
    SCOPED_TRACE(frameStep);
    Engine e{EngineSettings{.frameStep = frameStep}};
    GameObject& gunObject = e.CreateObject("MiniGun");
    e.CreateObject("LineEnd", &gunObject).transform().SetLocalPosition({0, 0, 10});
    gunObject.AddComponent<MiniGun_FireScript_Handler>();  // no tracer, no audio: still fires
    GameObject& target = e.CreateObject("Enemy");
    target.SetTag("Enemy");
    target.transform().SetPosition(kOffTheLine);
    target.AddComponent<BoxCollider>();
    auto& h = target.AddComponent<HealthManager>();
    h.totalHealth = kEnemyHealth;
    e.RunFrame();

    target.transform().SetPosition(kOnTheLine);
    // One frame of spin-up and 20 of fire, at all three rates. That is 0.7 s at 30 frames a second
    // and 0.175 s at 120, so damage reckoned by time would differ fourfold.
    e.RunFrames(21);
    EXPECT_EQ(kEnemyHealth - h.totalHealth, 20.0f);
  }
}

TEST_F(MiniGunTest, FireButtonSpinsTheGunUntilTheLineSaysOtherwise) {
  gun->fireButton_State("Down");
  engine.RunFrame();
  EXPECT_TRUE(Spinning()) << "nothing on the line: the button decides";
  engine.RunFrames(5);
  EXPECT_EQ(Damage(), 0.0f);

  // An unknown word must leave the earlier decision alone, neither starting nor stopping the gun.
  gun->fireButton_State("Held");  // not a button state
  engine.RunFrame();
  EXPECT_TRUE(Spinning());

  gun->fireButton_State("Up");
  engine.RunFrame();
  EXPECT_TRUE(Idle());

  wall->transform().SetPosition({0, 0, 3});
  gun->fireButton_State("Down");
  engine.RunFrame();
  EXPECT_TRUE(Idle()) << "a wall on the line stops the gun at once";
  // The stop also takes back the request made by the button, not just the firing.
  EXPECT_FALSE(gun->gunStartFiring);

  // The line ends at the nearest solid thing it meets, so the wall at z = 3 shields the enemy at z
  // = 5.
  enemy->transform().SetPosition(kOnTheLine);  // behind the wall
  engine.RunFrames(3);
  EXPECT_EQ(Damage(), 0.0f);
}

TEST(WebProjectileTest, HurtsKitEnemiesAndVanishesOnAnyContact) {
  struct Case {
    const char* name;
    const char* tag;
    bool withAi;
    float healthAfter;
  };
  const Case cases[] = {
      {"kit enemy", "Enemy", true, 80.0f},
      {"not an enemy", "Player", true, 100.0f},
      {"enemy without the kit's AI", "Enemy", false, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    GameObject& web = engine.CreateObject("Web");
    web.AddComponent<webcontroller>();
    GameObject& other = engine.CreateObject("Other");
    other.SetTag(c.tag);
    EnemyAIController* ai = c.withAi ? &other.AddComponent<EnemyAIController>() : nullptr;
    auto webHandle = web.GetHandle();
    engine.RunFrame();

    // The contact is handed over directly, so neither object needs a collider or has to move.
    engine.DeliverContact(web, ContactEvent::CollisionEnter, Contact{other.GetHandle()});
    engine.RunFrame();
    EXPECT_FALSE(webHandle);
    // Without the AI there is no health to read; that case shows that the web still vanishes and
    // copes with the missing component.
    if (ai) {
      EXPECT_EQ(ai->currentHealth, c.healthAfter);
    }
  }
}

TEST(EffectLifetimeTest, EffectObjectsRemoveThemselves) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> build;
    double lifetime;
  };
  const Case cases[] = {
      {"ejected shell",
       [](GameObject& o) {
         o.AddComponent<Rigidbody>().useGravity = false;
         o.AddComponent<ShellRemover_Handler>();
       },
       0.5},
      {"hit sparks", [](GameObject& o) { o.AddComponent<HitParticles_Enabler>(); }, 2.0},
      {"blast area",
       [](GameObject& o) {
         o.AddComponent<SphereCollider>().isTrigger = true;
         o.AddComponent<RocketDamage_AreaHandler>();
       },
       2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.resources().Register("Effects/Thing", c.build);
    auto effect = engine.Instantiate("Effects/Thing")->GetHandle();
    // Looks just before and just after the due time; for the shell that is 0.45 s and 0.55 s.
    engine.RunSeconds(c.lifetime - 0.05);
    EXPECT_TRUE(effect);
    engine.RunSeconds(0.1);
    EXPECT_FALSE(effect);
  }
}

TEST(EffectLifetimeTest, ABlastAreaSwitchedOffKeepsNoRemovalAndLivesTwoSecondsFromItsNextEnable) {
  Engine engine;
  GameObject& o = engine.CreateObject("Blast");
  o.AddComponent<SphereCollider>().isTrigger = true;
  o.AddComponent<RocketDamage_AreaHandler>();
  const Handle<GameObject> blast = o.GetHandle();
  engine.RunSeconds(1.5);
  o.SetActive(false);
  engine.RunSeconds(1.0);  // its first removal would have been due here
  ASSERT_TRUE(blast);
  o.SetActive(true);
  // At the switch-off 0.5 s of the first two seconds were left. A removal that was only paused
  // would come 0.5 s after the object is back on; being there at 1.9 s and gone at 2.1 s shows a
  // fresh count.
  engine.RunSeconds(1.9);
  EXPECT_TRUE(blast) << "the old removal must not run";
  engine.RunSeconds(0.2);
  EXPECT_FALSE(blast);
}

TEST(ShellTest, GetsOneWholeNumberPushAlongItsForward) {
  Engine engine;
  engine.resources().Register("Effects/Shell", [](GameObject& o) {
    o.transform().SetEulerAngles({0, 90, 0});  // forward is +x
    o.AddComponent<Rigidbody>().useGravity = false;
    o.AddComponent<ShellRemover_Handler>();
  });
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 40; ++i) bodies.push_back(engine.Instantiate("Effects/Shell")->GetComponent<Rigidbody>());
  // This must stay below the shell's half-second life, as the raw pointers in bodies are read
  // afterwards.
  engine.RunSeconds(0.1);  // several physics steps: the push is given only once

  const float step = static_cast<float>(engine.clock().FixedDeltaTime());
  int smallest = 1000, largest = 0;
  for (Rigidbody* body : bodies) {
    const Vec3 v = body->velocity;
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    // A force F on mass 1 for one step leaves the velocity F * step, so dividing gives F back. A
    // step of 0.02 s, for instance, would turn a push of 50 into a velocity of 1.
    const float push = v.x / step;  // mass 1: the force spread over one step
    EXPECT_NEAR(push, std::round(push), 1e-3f);
    smallest = std::min(smallest, static_cast<int>(std::lround(push)));
    largest = std::max(largest, static_cast<int>(std::lround(push)));
  }
  EXPECT_GE(smallest, 40);
  EXPECT_LE(largest, 69);
  // With 40 shells and 30 whole numbers from 40 to 69, equal draws throughout are as good as
  // impossible.
  EXPECT_LT(smallest, largest) << "pushes are drawn, not fixed";
}

TEST(TrailPulseTest, ShrinksToAboutATenthThenSwingsInFourStepCycles) {
  Engine engine;
  GameObject& o = engine.CreateObject("Rocket");
  auto& trail = o.AddComponent<TrailRenderer>();
  trail.time = 0.3f;
  o.AddComponent<TrailEffectManager>();

  engine.RunFrame();    // the first step comes with the start
  // Six frames make up the 0.1 s between steps. Reading three frames after a step leaves half an
  // interval on both sides, so rounding in the clock cannot move a sample into the neighbouring
  // step.
  engine.RunFrames(3);  // then sample mid-way between steps, one every 0.1 s
  // The start value 0.3 loses 0.05 with each of the first five steps and reaches 0.05. From there
  // the values repeat in fours: 0.05, 0.05, 0.1, 0.1.
  const float expected[] = {0.25f, 0.2f, 0.15f, 0.1f, 0.05f, 0.05f, 0.1f, 0.1f, 0.05f, 0.05f, 0.1f, 0.1f, 0.05f};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(trail.time, expected[i], 1e-5f);
    engine.RunFrames(6);
  }
}

}  // namespace
}  // namespace zorv

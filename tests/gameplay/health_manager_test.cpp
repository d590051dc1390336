/*
 * Puts a HealthManager into a small Engine world and checks when damage kills, what death does to
 * the owner and how the player's damage overlay rises and clears. The fixture creates the owner,
 * overlay and gun and joins them by handles; the tests then advance the engine, because death and
 * the overlay depend on frame updates as well as on the damage calls. Hitter deals its damage in
 * OnUpdate and Gun in OnLateUpdate, so hits arrive at two different points of a frame. Owners get
 * one frame to start before the first hit.
 */
#include "gameplay/health_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/world/animation.h"
#include "platform/world/audio.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

// Margin for time checks: a change shows up at a frame boundary, so it can be seen up to one frame
// late.
constexpr double kFrame = 1.0 / 60.0;

// Hits its target during the frame's updates, as a weapon does, and notes whether the target
// was already dead right after the hits.
class Hitter : public Component {
 public:
  Handle<HealthManager> target;
  std::vector<float> hits;
  bool deadRightAfterHits = false;

 private:
  void OnUpdate() override {
    // The early return on an empty list also keeps deadRightAfterHits as the hitting frame left
    // it.
    if (!target || hits.empty()) return;
    for (float h : hits) target->applyDamage(h);
    hits.clear();
    // Read still inside OnUpdate, before the late updates of the same frame have run.
    deadRightAfterHits = target->isCallOnce;
  }
};

// Fires late every frame while `firing`, as an enemy shooter does.
class Gun : public Component {
 public:
  Handle<HealthManager> target;
  bool firing = false;
  float damage = 0.1f;

 private:
  void OnLateUpdate() override {
    if (!firing || !target) return;
    // Raised again on each firing frame and never lowered here, so a test that stops the gun must
    // also clear the flag itself.
    target->applyingDamage = true;
    target->applyDamage(damage);
  }
};

class HealthManagerTest : public ::testing::Test {
 protected:
  // Sets the health before the owner's first frame. The engine owns the result, so the reference
  // is dead once the owner has been removed.
  HealthManager& MakeOwner(float health, const char* tag = "Enemy", bool isPlayer = false) {
    GameObject& o = engine.CreateObject(tag);
    o.SetTag(tag);
    auto& hm = o.AddComponent<HealthManager>();
    hm.totalHealth = health;
    hm.isPlayer = isPlayer;
    return hm;
  }
  // The player with its damage overlay (hidden, with some alpha of its own) and an enemy gun.
  HealthManager& MakePlayerUnderGun(float health) {
    HealthManager& hm = MakeOwner(health, "Player", true);
    overlay = &engine.CreateObject("DamageImage");
    image = &overlay->AddComponent<Image>();
    image->color = {1, 0, 0, 0.3f};
    overlay->SetActive(false);
    hm.damageImage = overlay->GetHandle();
    gun = &engine.CreateObject("Enemy").AddComponent<Gun>();
    gun->target = hm.HandleAs<HealthManager>();
    // Lets the components start before a test turns the gun on.
    engine.RunFrame();
    return hm;
  }
  // Frames until the overlay is hidden, at most `limit` seconds; checks the alpha holds meanwhile.
  double SecondsUntilOverlayHidden(double limit) {
    const float held = image->color.a;
    const double start = engine.clock().Time();
    while (engine.clock().Time() - start < limit + kFrame) {
      engine.RunFrame();
      // Tested before the alpha, because hiding also sets the alpha to zero and the last frame
      // would fail the check below.
      if (!overlay->ActiveSelf()) return engine.clock().Time() - start;
      EXPECT_EQ(image->color.a, held);
    }
    // Negative means the overlay was still showing at the limit; callers test for >= 0.
    return -1;
  }

  Engine engine;
  GameObject* overlay = nullptr;
  Image* image = nullptr;
  Gun* gun = nullptr;
};

// Health runs 0.6, 0.2, -0.2. There was still some left before the third hit, so that hit
// subtracts, and the late check of the same frame finds the value below zero.
TEST_F(HealthManagerTest, HitsBelowZeroKillInThatFramesLateCheckNotDuringTheHit) {
  HealthManager& hm = MakeOwner(1);
  auto& hitter = engine.CreateObject("Weapon").AddComponent<Hitter>();
  hitter.target = hm.HandleAs<HealthManager>();
  engine.RunFrame();
  hitter.hits = {0.4f, 0.4f, 0.4f};
  engine.RunFrame();
  EXPECT_FALSE(hitter.deadRightAfterHits);
  EXPECT_TRUE(hm.isCallOnce);
  EXPECT_NEAR(hm.totalHealth, -0.2f, 1e-5);
}

TEST_F(HealthManagerTest, HealthAtExactlyZeroLivesUntilTheNextHit) {
  HealthManager& hm = MakeOwner(1);
  engine.RunFrame();
  hm.applyDamage(1);
  engine.RunFrames(120);
  EXPECT_EQ(hm.totalHealth, 0.0f);
  EXPECT_FALSE(hm.isCallOnce);

  // With no health left the hit kills inside the call and subtracts nothing, so the total stays at
  // 0 and not -0.5.
  hm.applyDamage(0.5f);
  EXPECT_TRUE(hm.isCallOnce);
  EXPECT_EQ(hm.totalHealth, 0.0f);
}

TEST_F(HealthManagerTest, ExplosionsCountOncePerThreeSeconds) {
  HealthManager& hm = MakeOwner(1000);
  engine.RunFrame();
  hm.explosionDamage(110);
  engine.RunSeconds(1);
  hm.explosionDamage(110);
  EXPECT_EQ(hm.totalHealth, 890.0f);
  // Now 2.9 s after the first blast. The ignored blast at 1 s must not restart the wait, or the
  // one at about 3.02 s would be ignored too.
  engine.RunSeconds(1.9);
  hm.explosionDamage(110);
  EXPECT_EQ(hm.totalHealth, 890.0f);
  engine.RunSeconds(0.1 + kFrame);
  hm.explosionDamage(110);
  EXPECT_EQ(hm.totalHealth, 780.0f);
}

TEST_F(HealthManagerTest, HitOnADeadOwnerChangesNothing) {
  HealthManager& hm = MakeOwner(0);
  engine.RunFrame();
  hm.applyDamage(1);
  ASSERT_TRUE(hm.isCallOnce);
  // Lowered by hand so that a write by either of the next two calls would show.
  hm.applyingDamage = false;
  hm.applyDamage(1);
  hm.explosionDamage(1);
  EXPECT_FALSE(hm.applyingDamage);
  EXPECT_EQ(hm.totalHealth, 0.0f);
}

TEST_F(HealthManagerTest, DeathMarksPlaysAndRemovesAllButThePlayer) {
  struct Case {
    const char* name;
    const char* tag;
    bool isPlayer, withAnimation, withSource;
    // An enemy without the animation is removed although isDead stays false, so isCallOnce is the
    // flag that tells of death in all four cases.
    bool dead, removed;
  };
  const Case cases[] = {
      {"enemy without animation", "Enemy", false, false, true, false, true},
      {"enemy with animation", "Enemy", false, true, true, true, true},
      {"player with animation", "Player", true, true, true, true, false},
      {"player without animation or source", "Player", true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HealthManager& hm = MakeOwner(0, c.tag, c.isPlayer);
    hm.dieSound = MakeClip("die", 1);
    GameObject& owner = hm.gameObject();
    Animation* anim = c.withAnimation ? &owner.AddComponent<Animation>() : nullptr;
    if (anim) anim->AddClip("dead", 1);
    AudioSource* source = c.withSource ? &owner.AddComponent<AudioSource>() : nullptr;
    // The handle can still be asked after the removal, when hm and owner no longer refer to live
    // objects.
    auto handle = owner.GetHandle();
    engine.RunFrame();

    hm.applyDamage(1);
    EXPECT_TRUE(hm.isCallOnce);
    EXPECT_EQ(hm.isDead, c.dead);
    if (anim) {
      EXPECT_TRUE(anim->IsPlaying("dead"));
    }
    if (source) {
      EXPECT_EQ(source->PlayCount(), 1);
      EXPECT_EQ(source->clip, hm.dieSound);
    }
    // Brackets the removal at 2 s: two frames before it the owner is still there, one frame after
    // it the owner is gone.
    engine.RunSeconds(2 - 2 * kFrame);
    EXPECT_TRUE(handle);
    engine.RunSeconds(3 * kFrame);
    EXPECT_EQ(static_cast<bool>(handle), !c.removed);
  }
}

TEST_F(HealthManagerTest, OverlayGrowsUnderFireAndIsClearedWithinTwoSecondsAfter) {
  HealthManager& hm = MakePlayerUnderGun(1000);
  gun->firing = true;
  engine.RunFrame();
  EXPECT_TRUE(overlay->ActiveSelf());
  const float before = image->color.a;
  engine.RunFrames(60);
  // 60 frames at 0.001 each give 0.06.
  EXPECT_NEAR(image->color.a - before, 0.06f, 1e-5);
  EXPECT_EQ(image->color.r, 1.0f);

  gun->firing = false;
  hm.applyingDamage = false;  // the last shooter went down
  const double hiddenAfter = SecondsUntilOverlayHidden(HealthManager::kFlashPeriod);
  EXPECT_GE(hiddenAfter, 0);
  EXPECT_EQ(image->color.a, 0.0f);

  gun->firing = true;  // a new attack shows it again
  engine.RunFrames(2);
  EXPECT_TRUE(overlay->ActiveSelf());
  EXPECT_NEAR(image->color.a, 0.001f, 1e-6);
}

TEST_F(HealthManagerTest, FlashCyclesStayBoundedOverAnHourOfFire) {
  HealthManager& hm = MakePlayerUnderGun(1e9f);
  gun->firing = true;
  std::size_t most = 0;
  const auto frames = static_cast<std::uint64_t>(3600 * 60);
  for (std::uint64_t i = 0; i < frames; ++i) {
    engine.RunFrame();
    // Sampled after each frame; a flash cycle started per shot without ending the last would push
    // this above one.
    most = std::max(most, engine.scheduler().Count());
  }
  EXPECT_LE(most, 1u);
  EXPECT_TRUE(overlay->ActiveSelf());
  EXPECT_GT(image->color.a, 200.0f);  // 0.001 a frame for an hour, nothing clamps it

  gun->firing = false;
  hm.applyingDamage = false;
  EXPECT_GE(SecondsUntilOverlayHidden(HealthManager::kFlashPeriod), 0);
  EXPECT_EQ(engine.scheduler().Count(), 0u);
}

TEST_F(HealthManagerTest, OverlayStaysAsItWasWhenThePlayerDies) {
  // Shots of 0.1 take 0.25 to 0.15, 0.05 and -0.05, so ten frames are more than enough to kill.
  HealthManager& hm = MakePlayerUnderGun(0.25f);
  gun->firing = true;
  engine.RunFrames(10);
  ASSERT_TRUE(hm.isDead);
  const float alpha = image->color.a;
  gun->firing = false;
  hm.applyingDamage = false;
  engine.RunSeconds(5);
  EXPECT_TRUE(overlay->ActiveSelf());
  EXPECT_EQ(image->color.a, alpha);
  EXPECT_TRUE(hm.gameObject().GetHandle());  // the player is never removed
}

}  // namespace
}  // namespace zorv

#include "gameplay/health_manager.h"

#include "platform/engine/engine.h"
#include "platform/world/animation.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {
constexpr const char* kPlayerTag = "Player";
constexpr const char* kDeadClip = "dead";
}  // namespace

void HealthManager::OnCreate() { MAxHealth = totalHealth; }

void HealthManager::applyDamage(float damageAmount) {
  if (isCallOnce) return;
  if (totalHealth > 0) {
    // No clamp and no kill here: a hit that empties the health leaves the kill to the late
    // check (below zero) or to the next hit (exactly zero).
    totalHealth -= damageAmount;
    applyingDamage = true;
    if (damageImage) {
      damageImage->SetActive(true);
      StartFlashCycle();
    }
    return;
  }
  if (!onceDead) {
    onceDead = true;
    die();
  }
}

void HealthManager::explosionDamage(float damageAmount) {
  if (explosionDamageOnce) return;
  explosionDamageOnce = true;
  applyDamage(damageAmount);
  StartSequence(ResetExplosionGuard());
}

Sequence HealthManager::ResetExplosionGuard() {
  co_await Wait(kExplosionGuardTime);
  explosionDamageOnce = false;
}

void HealthManager::die() {
  if (isCallOnce) return;
  isCallOnce = true;
  engine().events().Emit("death", {{"name", gameObject().Name()}});

  if (dieSound) {
    if (auto* source = GetComponent<AudioSource>(); source && !source->IsPlaying()) {
      source->clip = dieSound;
      source->Play();
    }
  }
  if (auto* anim = GetComponent<Animation>(); anim && !anim->IsPlaying(kDeadClip)) {
    anim->Play(kDeadClip);
    PlayerFailureStep();
    if (!gameObject().CompareTag(kPlayerTag)) isDead = true;
  }
  PlayerFailureStep();
  StartSequence(RemoveAfterDeath());
}

void HealthManager::PlayerFailureStep() {
  // Marks the player dead so the shooters stop; the level data decides whether the level fails.
  if (!gameObject().CompareTag(kPlayerTag) || onceFail) return;
  onceFail = true;
  isDead = true;
}

Sequence HealthManager::RemoveAfterDeath() {
  co_await Wait(kRemovalDelay);
  if (isPlayer) co_return;
  applyingDamage = false;
  engine().Destroy(gameObject());
}

void HealthManager::OnLateUpdate() {
  if (isCallOnce) return;
  if (totalHealth < 0 && !once) {
    once = true;
    die();
  }
  if (!damageImage) return;
  if (applyingDamage && damageDelay) {
    if (auto* image = damageImage->GetComponent<Image>()) image->color.a += kOverlayAlphaStep;
  } else if (!applyingDamage && !damageDelay) {
    if (auto* image = damageImage->GetComponent<Image>()) image->color.a = 0.0f;
    damageImage->SetActive(false);
  }
}

// One cycle at a time: under fire every frame a cycle per hit would pile up without end, and
// one renewing cycle keeps damageDelay set just the same.
void HealthManager::StartFlashCycle() {
  if (engine().scheduler().IsRunning(flashCycle_)) return;
  if (!gameObject().ActiveInHierarchy()) return;  // nothing can run on a hidden owner
  flashCycle_ = StartSequence(DamageFlashCycle());
}

Sequence HealthManager::DamageFlashCycle() {
  while (applyingDamage) {
    damageDelay = true;
    co_await Wait(kFlashPeriod);
    damageDelay = false;
  }
  // Cleared: the late check hides the overlay this very frame.
  damageDelay = false;
}

}  // namespace zorv

#pragma once
// Health of the player and of every enemy: damage, death, removal of dead enemies and the
// damage overlay that flashes while the owner is under fire.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/world/audio.h"

namespace zorv {

class HealthManager : public Component {
 public:
  static constexpr double kExplosionGuardTime = 3.0;
  static constexpr double kRemovalDelay = 2.0;
  static constexpr double kFlashPeriod = 2.0;
  static constexpr float kOverlayAlphaStep = 0.001f;  // per rendered frame under fire

  float totalHealth = 100.0f;
  AudioClipRef dieSound;
  bool once = false;
  bool explosionDamageOnce = false;
  bool applyingDamage = false;
  bool damageDelay = false;
  bool isPlayer = false;
  bool isDead = false;
  bool onceDead = false;
  bool onceFail = false;
  Handle<GameObject> damageImage;
  float MAxHealth = 0.0f;
  bool isCallOnce = false;

  void applyDamage(float damageAmount);
  void explosionDamage(float damageAmount);
  void die();

 private:
  void OnCreate() override;
  void OnLateUpdate() override;
  Sequence DamageFlashCycle();
  Sequence ResetExplosionGuard();
  Sequence RemoveAfterDeath();
  void PlayerFailureStep();
  void StartFlashCycle();

  SequenceId flashCycle_;  // the one flash cycle; a hit starts it only when it is not running
};

}  // namespace zorv

/*
 * Lowers health by damage; deathRun_ lets onDeath run once, even after a refill.
 */
#include "platform/kits/enemy_ai_controller.h"

namespace zorv {

void EnemyAIController::TakeDamage(float amount) {
  if (IsDead()) return;
  currentHealth -= amount;
  if (IsDead() && !deathRun_) {
    deathRun_ = true;
    onDeath.Invoke();
  }
}

}  // namespace zorv

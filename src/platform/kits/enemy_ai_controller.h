#pragma once
// Stand-in for the character kit's enemy AI: the part others touch is its health.
#include "platform/engine/component.h"
#include "platform/engine/event_list.h"

namespace zorv {

class EnemyAIController final : public Component {
 public:
  float maxHealth = 100.0f;
  float currentHealth = 100.0f;
  EventList onDeath;  // run once, when health first falls to 0 or below

  // currentHealth -= amount (no clamp). Ignored once dead.
  void TakeDamage(float amount);
  [[nodiscard]] bool IsDead() const noexcept { return currentHealth <= 0; }

 private:
  bool deathRun_ = false;
};

}  // namespace zorv

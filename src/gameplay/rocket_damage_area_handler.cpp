#include "gameplay/rocket_damage_area_handler.h"

#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"

namespace zorv {

namespace {
constexpr double kLifetime = 2.0;
constexpr float kBlastDamage = 110.0f;
}  // namespace

// Owned by the area: switched off before it is due, the removal is dropped, and the next
// enable starts a fresh two seconds.
void RocketDamage_AreaHandler::OnEnable() { StartSequence(RemoveAfter(kLifetime)); }

void RocketDamage_AreaHandler::OnDisable() { StopAllSequences(); }

Sequence RocketDamage_AreaHandler::RemoveAfter(double delay) {
  co_await Wait(delay);
  engine().Destroy(gameObject());
}

void RocketDamage_AreaHandler::OnTriggerEnter(const Contact& contact) {
  GameObject* other = contact.other.Get();
  if (!other || !other->CompareTag("Enemy")) return;
  // The enemy's health lets one blast in per three seconds.
  if (auto* health = other->GetComponent<HealthManager>()) health->explosionDamage(kBlastDamage);
}

}  // namespace zorv

/*
 * Damages a tagged enemy on impact and then removes the projectile.
 */
#include "gameplay/webcontroller.h"

#include "platform/engine/engine.h"
#include "platform/kits/enemy_ai_controller.h"

namespace zorv {

namespace {
constexpr float kWebDamage = 20.0f;
}  // namespace

void webcontroller::OnCollisionEnter(const Contact& contact) {
  if (GameObject* other = contact.other.Get(); other && other->CompareTag("Enemy"))
    if (auto* ai = other->GetComponent<EnemyAIController>()) ai->TakeDamage(kWebDamage);
  // Stands outside the tag check, so hitting a wall ends the web too.
  engine().Destroy(gameObject());
}

}  // namespace zorv

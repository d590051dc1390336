/*
 * Two independent countdowns, run only while the gun fires, pace the spent shells and the sparks
 * on enemies.
 */
#include "gameplay/mini_gun_effects.h"

#include "platform/engine/engine.h"

namespace zorv {

void MiniGunEffects::OnUpdate() {
  if (!gun || !gun->firing) {
    // Zeroed while idle, so a new burst ejects its first shell at once.
    shellTimer_ = sparkTimer_ = 0;
    return;
  }
  const auto dt = static_cast<float>(engine().clock().DeltaTime());
  shellTimer_ -= dt;
  sparkTimer_ -= dt;
  if (shellTimer_ <= 0 && shellPort) {
    shellTimer_ = shellInterval;
    EjectShell(*shellPort.Get());
  }
  // The timer runs below zero while no enemy is hit, so the next hit sparks without delay.
  if (sparkTimer_ <= 0 && gun->hit.gameObject && gun->hit.CompareTag("Enemy")) {
    sparkTimer_ = sparkInterval;
    if (GameObject* spark = engine().Instantiate(sparks)) spark->transform().SetPosition(gun->hit.point);
  }
}

// Made under the port so that its push goes the port's way, then left in the world.
void MiniGunEffects::EjectShell(GameObject& port) {
  GameObject* copy = engine().Instantiate(shell, &port);
  if (!copy) return;
  // Read before the detach and restored after it, so unparenting cannot shift the shell.
  const Vec3 at = copy->transform().Position();
  const Quat turn = copy->transform().Rotation();
  copy->SetParent(nullptr);
  copy->transform().SetPosition(at);
  copy->transform().SetRotation(turn);
}

}  // namespace zorv

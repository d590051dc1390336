/*
 * Steps towards the target every frame; scaling by frame time keeps the pace independent of the
 * frame rate.
 */
#include "gameplay/move_towards.h"

#include "platform/engine/engine.h"

namespace zorv {

void MoveTowards::ChangeSpeed(float newSpeed) { speed = newSpeed; }
void MoveTowards::ChangeTarget(Handle<GameObject> newTarget) { target = std::move(newTarget); }

void MoveTowards::OnUpdate() {
  if (!target) return;
  // At speed 2 a frame of 0.5 s covers 1 unit.
  const float step = speed * static_cast<float>(engine().clock().DeltaTime());
  transform().SetPosition(MoveTowardsPoint(transform().Position(), target->transform().Position(), step));
}

}  // namespace zorv

/*
 * Plays the opening animation and, three seconds later, sets doorState so that further calls do
 * nothing.
 */
#include "gameplay/door_animations.h"

#include "platform/engine/game_object.h"

namespace zorv {

void DoorAnimations::OnStart() {
  if (Animator* animator = GetComponent<Animator>()) DoorAnimator = animator->HandleAs<Animator>();
}

void DoorAnimations::OpenDoor() {
  if (doorState) return;
  if (DoorAnimator) DoorAnimator->Play("Open");
  // An inactive door never sets doorState, so a later call plays the animation again.
  if (gameObject().ActiveInHierarchy()) StartSequence(MarkOpenLater());
}

// Doors never close in this game.
void DoorAnimations::CloseDoor() {}

Sequence DoorAnimations::MarkOpenLater() {
  co_await Wait(3.0);
  doorState = true;
}

}  // namespace zorv

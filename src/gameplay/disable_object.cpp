#include "gameplay/disable_object.h"

#include "platform/engine/game_object.h"

namespace zorv {

void DisableObject::OnCreate() { CreatedEvent.Invoke(); }
void DisableObject::OnEnable() { EnabledEvent.Invoke(); }

void DisableObject::OnStart() {
  OnStartEvent.Invoke();
  // Started in this order so that with equal delays the event list runs before the object goes.
  StartSequence(RunEventAfter(DelayEventTime));
  if (DisableOrNot) StartSequence(DisableAfter(TimeToDisable));
}

void DisableObject::OnDisable() { DisabledEvent.Invoke(); }
void DisableObject::OnDestroy() { DestroyedEvent.Invoke(); }

void DisableObject::OnTriggerEnter(const Contact& contact) {
  if (GameObject* other = contact.other.Get(); other && other->CompareTag("Player")) TriggerEnteredEvent.Invoke();
}

Sequence DisableObject::RunEventAfter(double delay) {
  co_await Wait(delay);
  EventAfterTime.Invoke();
}

Sequence DisableObject::DisableAfter(double delay) {
  co_await Wait(delay);
  gameObject().SetActive(false);
}

}  // namespace zorv

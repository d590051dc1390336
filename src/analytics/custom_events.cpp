/*
 * Invokes the matching event list for each component hook, with the trigger hooks filtered by tag
 * first. OnStart also launches up to two independent timers, one that fires an event and one that
 * switches the object off.
 */
#include "analytics/custom_events.h"

#include "platform/engine/game_object.h"

namespace zorv {

void CustomEvents::OnCreate() { CreatedEvent.Invoke(); }
void CustomEvents::OnEnable() { EnabledEvent.Invoke(); }

void CustomEvents::OnStart() {
  StartedEvent.Invoke();
  StartSequence(RunAfterDelay());
  // DisableOrNot is read once here, so setting it after the start has no effect.
  if (DisableOrNot) StartSequence(DisableAfterDelay());
}

void CustomEvents::OnDisable() { DisabledEvent.Invoke(); }
void CustomEvents::OnDestroy() { DestroyedEvent.Invoke(); }

bool CustomEvents::Tagged(const Contact& contact) const {
  // The other object is looked up through its handle and may be null; such a contact counts as
  // untagged and fires nothing.
  const GameObject* other = contact.other.Get();
  return other != nullptr && other->CompareTag(TriggerTagToDetect);
}

void CustomEvents::OnTriggerEnter(const Contact& contact) {
  if (Tagged(contact)) TriggerEnteredEvent.Invoke();
}
void CustomEvents::OnTriggerStay(const Contact& contact) {
  if (Tagged(contact)) TriggerStayedEvent.Invoke();
}
void CustomEvents::OnTriggerExit(const Contact& contact) {
  if (Tagged(contact)) TriggerExitedEvent.Invoke();
}

void CustomEvents::AnimationEndEvent() { OnAnimationEndEvent.Invoke(); }

Sequence CustomEvents::RunAfterDelay() {
  co_await Wait(DelayEventTime);
  EventAfterTime.Invoke();
}

Sequence CustomEvents::DisableAfterDelay() {
  co_await Wait(TimeToDisable);
  gameObject().SetActive(false);
}

}  // namespace zorv

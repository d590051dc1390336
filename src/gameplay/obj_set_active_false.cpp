/*
 * Turns enabling, disabling and named calls into event lists and visibility switches. An enable
 * schedules the delayed list first and then runs the enabled list at once.
 */
#include "gameplay/obj_set_active_false.h"

#include "platform/world/ui.h"

namespace zorv {

void objSetActiveFalse::OnEnable() {
  // A delayed call, not a timed step: it follows the delayed-call service, which keeps it
  // when the object is switched off in the meantime.
  auto self = HandleAs<objSetActiveFalse>();
  // Every enable queues its own call: with a delay of 2 s, enables at 0 s and 1 s run
  // EventAfterTime at 2 s and 3 s.
  Invoke(
      [self] {
        // The object may be gone by the time the delay ends, so the handle is tested first.
        if (self) self->DelayEventFunc();
      },
      delayTime);
  EnabledEvent.Invoke();
}

void objSetActiveFalse::OnDisable() { DisabledEvent.Invoke(); }

void objSetActiveFalse::DelayEventFunc() { EventAfterTime.Invoke(); }

void objSetActiveFalse::SetImageObjectActive(bool active) {
  // The object switched may be a parent, which takes this one with it.
  if (Image* image = gameObject().GetComponentInParent<Image>()) image->gameObject().SetActive(active);
}

void objSetActiveFalse::setActiveFalseThisObject() { SetImageObjectActive(false); }
void objSetActiveFalse::setActiveTrueThisObject() { SetImageObjectActive(true); }

void objSetActiveFalse::eventOnAnimation() { eventOnAnim.Invoke(); }
void objSetActiveFalse::eventOffAnimation() { evetOffAnim.Invoke(); }
void objSetActiveFalse::extraAnimationEvent01Fun() { extraAnimationEvent01.Invoke(); }

void objSetActiveFalse::ThingToDoOnStart() {
  if (ObjToHideOnStart) ObjToHideOnStart->SetActive(false);
  if (ObjToShowOnStart) ObjToShowOnStart->SetActive(true);
}

void objSetActiveFalse::ThingsToDoOnEnd() {
  if (objToShowOnEnd) objToShowOnEnd->SetActive(true);
  if (ObjtoHideOnEnd) ObjtoHideOnEnd->SetActive(false);
}

}  // namespace zorv

/*
 * Switches the hint's object off at start when the stored flag is already 1, and otherwise freezes
 * the car and enables the button's animator on entry.
 */
#include "gameplay/tutorial_show_enabler.h"

#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"
#include "platform/world/animator.h"
#include "platform/world/rigidbody.h"

namespace zorv {

void Tutorial_Show_Enabler::OnStart() {
  if (engine().store().GetInt(keys::kTutorialDone) == 1) gameObject().SetActive(false);
}

void Tutorial_Show_Enabler::OnTriggerEnter(const Contact& contact) {
  GameObject* other = contact.other.Get();
  // The tag is read from the root, so a collider on a child part counts too.
  if (!other || !other->Root().CompareTag("PlayerCar")) return;
  // The hint holds the car until the level data lets it go.
  if (car) {
    if (Rigidbody* body = car->GetComponent<Rigidbody>()) body->isKinematic = true;
  }
  if (transformButton) {
    if (Animator* animator = transformButton->GetComponent<Animator>()) animator->SetEnabled(true);
  }
}

}  // namespace zorv

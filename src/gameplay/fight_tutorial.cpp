/*
 * The trigger switches on the hints' animators and starts a sequence that switches them off and
 * stores the done flag. That flag deactivates this object at its next start.
 */
#include "gameplay/fight_tutorial.h"

#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"
#include "platform/world/animator.h"

namespace zorv {
namespace {

void SetHintAnimator(const Handle<GameObject>& hint, bool on) {
  if (!hint) return;
  if (Animator* animator = hint->GetComponent<Animator>()) animator->SetEnabled(on);
}

}  // namespace

void Fight_Tutorial::OnStart() {
  if (engine().store().GetInt(keys::kTutorialDone) == 1) gameObject().SetActive(false);
}

void Fight_Tutorial::OnTriggerEnter(const Contact& contact) {
  GameObject* other = contact.other.Get();
  // The tag is tested on the root, so a collider on a child part of the player counts too.
  if (!other || !other->Root().CompareTag("Player")) return;
  SetHintAnimator(kick, true);
  SetHintAnimator(puch, true);
  StartSequence(ShowHints());
}

Sequence Fight_Tutorial::ShowHints() {
  co_await Wait(2.0);
  SetHintAnimator(kick, false);
  SetHintAnimator(puch, false);
  engine().store().SetInt(keys::kTutorialDone, 1);
  engine().store().Flush();
}

}  // namespace zorv

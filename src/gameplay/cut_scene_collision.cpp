#include "gameplay/cut_scene_collision.h"

#include "platform/world/animation.h"

namespace zorv {

void CutSceneCollision::OnTriggerEnter(const Contact& contact) {
  if (GameObject* other = contact.other.Get(); other && other->CompareTag("lady")) {
    StartSequence(FallAfter(contact.other));
  }
}

Sequence CutSceneCollision::FallAfter(Handle<GameObject> lady) {
  co_await Wait(1.0);
  if (!lady) co_return;
  // The clip player has no blending; the fall simply takes over.
  if (Animation* anim = lady->GetComponent<Animation>()) anim->CrossFade("falling");
}

}  // namespace zorv

/*
 * Waits ten seconds in a sequence, then blends into the falling clip if there is an animation.
 */
#include "gameplay/woman_falling.h"

#include "platform/engine/game_object.h"
#include "platform/world/animation.h"

namespace zorv {

void WomanFalling::OnStart() { StartSequence(FallLater()); }

Sequence WomanFalling::FallLater() {
  co_await Wait(10.0);
  if (Animation* anim = GetComponent<Animation>()) anim->CrossFade("falling");
}

}  // namespace zorv

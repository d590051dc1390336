/*
 * Runs one endless sequence that alternates the clip's direction and resolves the animation handle
 * again after each wait, as the object may be gone by then.
 */
#include "flow/main_menu_animation.h"

#include "platform/engine/engine.h"

namespace zorv {
namespace {
constexpr const char* kClip = "RobotIntocar";
constexpr double kHalfLoopSeconds = 3.0;
}  // namespace

void MainMenuAnimation::OnStart() {
  Animation* own = GetComponent<Animation>();
  Anim = own ? own->HandleAs<Animation>() : Handle<Animation>();
  StartSequence(Loop());
}

Sequence MainMenuAnimation::Loop() {
  for (;;) {
    if (Animation* a = Anim.Get()) {
      if (AnimationState* s = a->Find(kClip)) s->speed = 1;
      a->Play(kClip);
    }
    co_await Wait(kHalfLoopSeconds);
    if (Animation* a = Anim.Get()) {
      if (AnimationState* s = a->Find(kClip)) {
        s->speed = -1;
        // Backward play has to begin at the clip's end, since time 0 leaves nothing to rewind.
        s->time = s->length;
      }
      a->Play(kClip);
    }
    co_await Wait(kHalfLoopSeconds);
  }
}

}  // namespace zorv

/*
 * Each enable starts a timer that, on running out, destroys or deactivates the whole object.
 */
#include "gameplay/disable_me.h"

#include "platform/engine/engine.h"

namespace zorv {

void DisableMe::OnEnable() { StartSequence(RemoveAfter(time)); }

Sequence DisableMe::RemoveAfter(double delay) {
  co_await Wait(delay);
  if (destroy) {
    engine().Destroy(gameObject());
  } else {
    gameObject().SetActive(false);
  }
}

}  // namespace zorv

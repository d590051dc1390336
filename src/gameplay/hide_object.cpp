/*
 * Deactivates the whole owning object, not just this component.
 */
#include "gameplay/hide_object.h"

#include "platform/engine/game_object.h"

namespace zorv {

void HideObject::Hide() { gameObject().SetActive(false); }

}  // namespace zorv

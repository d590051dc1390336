#include "flow/level_fail.h"

#include "platform/engine/game_object.h"

namespace zorv {

void LEvelFail::OnCollisionEnter(const Contact& c) {
  GameObject* other = c.other.Get();
  if (!other) return;
  if (!other->CompareTag("Player") && !other->CompareTag("PlayerT") && !other->CompareTag("PlayerC")) return;
  // The HUD goes with its scene; a zone that outlives it has nothing to open.
  if (GP) GP->ShowDialog();
}

}  // namespace zorv

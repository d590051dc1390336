/*
 * Moves whatever enters to the node's position; with no node set, nothing moves.
 */
#include "gameplay/respawn.h"

namespace zorv {

void Respawn::OnTriggerEnter2D(const Contact& contact) {
  if (!RespawnNode || !contact.other) return;
  contact.other->transform().SetPosition(RespawnNode->transform().Position());
}

}  // namespace zorv

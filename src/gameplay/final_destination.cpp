/*
 * NextPath stays hidden until the player touches this marker; with no NextPath the marker stays
 * too.
 */
#include "gameplay/final_destination.h"

namespace zorv {

void FinalDestination::OnStart() {
  if (NextPath) NextPath->SetActive(false);
}

void FinalDestination::OnTriggerEnter(const Contact& contact) {
  if (!contact.other || !contact.other->CompareTag("Player") || !NextPath) return;
  NextPath->SetActive(true);
  gameObject().SetActive(false);
}

}  // namespace zorv

/*
 * Hands the two-second delay to Destroy, so no sequence is needed.
 */
#include "gameplay/hit_particles_enabler.h"

#include "platform/engine/engine.h"

namespace zorv {

void HitParticles_Enabler::OnStart() { engine().Destroy(gameObject(), 2.0); }

}  // namespace zorv

/*
 * Joins its engine's physics while enabled and leaves it when disabled.
 */
#include "platform/world/collider.h"

#include "platform/world/physics.h"

namespace zorv {

void Collider::OnEnable() { Physics::Of(engine()).Add(*this); }

void Collider::OnDisable() { Physics::Of(engine()).Remove(*this); }

}  // namespace zorv

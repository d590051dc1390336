/*
 * Turns forces into velocity and velocity into movement. AddForce changes velocity at once or
 * gathers acceleration that the next Integrate uses up, and a body is registered with Physics only
 * while enabled.
 */
#include "platform/world/rigidbody.h"

#include "platform/engine/game_object.h"
#include "platform/world/physics.h"

namespace zorv {

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic) return;
  // A mass of zero or less makes Force and Impulse do nothing instead of dividing by zero.
  const float inverseMass = mass > 0 ? 1.0f / mass : 0.0f;
  switch (mode) {
    case ForceMode::Force: pendingAcceleration_ += force * inverseMass; break;
    case ForceMode::Acceleration: pendingAcceleration_ += force; break;
    case ForceMode::Impulse: velocity += force * inverseMass; break;
    case ForceMode::VelocityChange: velocity += force; break;
  }
}

void Rigidbody::OnEnable() { Physics::Of(engine()).AddBody(*this); }

void Rigidbody::OnDisable() { Physics::Of(engine()).RemoveBody(*this); }

void Rigidbody::Integrate(const Vec3& gravity, float dt) {
  if (isKinematic) {
    pendingAcceleration_ = {};
    return;
  }
  Vec3 acceleration = pendingAcceleration_;
  if (useGravity) acceleration += gravity;
  pendingAcceleration_ = {};
  velocity += acceleration * dt;
  // Dividing by 1 + drag * dt slows the body but cannot reverse it, however large the drag: drag 2
  // over 0.5 s halves the velocity.
  if (drag > 0) velocity *= 1.0f / (1.0f + drag * dt);
  if (velocity.SqrMagnitude() > 0) transform().Translate(velocity * dt);
}

}  // namespace zorv

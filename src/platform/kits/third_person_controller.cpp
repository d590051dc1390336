/*
 * Moves the object each frame by stick input or towards a stored point, the two modes cancelling
 * each other. The velocity is measured from the distance really covered, and turning comes last.
 */
#include "platform/kits/third_person_controller.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/kits/follow_camera.h"

namespace zorv {

void ThirdPersonController::SetMoveInput(float x, float z) {
  const float m = std::sqrt(x * x + z * z);
  // Input (3, 4) has length 5 and becomes (0.6, 0.8); shorter input keeps its length and walks
  // slower.
  inputX_ = m > 1 ? x / m : x;
  inputZ_ = m > 1 ? z / m : z;
  hasTarget_ = false;
}

void ThirdPersonController::MoveTowards(const Vec3& point) {
  target_ = point;
  hasTarget_ = true;
  inputX_ = inputZ_ = 0;
}

void ThirdPersonController::Stop() {
  hasTarget_ = false;
  inputX_ = inputZ_ = 0;
  velocity_ = {};
}

void ThirdPersonController::OnDisable() { velocity_ = {}; }

void ThirdPersonController::OnUpdate() {
  velocity_ = {};
  const float dt = static_cast<float>(engine().clock().DeltaTime());
  // A frame without time leaves the velocity at zero and avoids dividing by dt below.
  if (!(dt > 0)) return;
  Transform& t = transform();
  const Vec3 from = t.Position();
  Vec3 move;
  if (hasTarget_) {
    // Taking the current height keeps the walk level and out of the distance test.
    const Vec3 goal{target_.x, from.y, target_.z};
    const float step = walkSpeed * dt;
    if (Distance(from, goal) <= step) hasTarget_ = false;
    t.SetPosition(MoveTowardsPoint(from, goal, step));
    // The whole remaining way, not this frame's step: from here on only its direction matters.
    move = goal - from;
  } else {
    move = {inputX_, 0, inputZ_};
    if (move.SqrMagnitude() == 0) return;
    if (const FollowCamera* cam = followCamera.Get()) move = Quat::Euler(0, cam->horizontalAngle, 0) * move;
    t.SetPosition(from + move * (walkSpeed * dt));
  }
  velocity_ = (t.Position() - from) / dt;
  const Vec3 flat{move.x, 0, move.z};
  if (flat.SqrMagnitude() > 1e-12f) {
    const Quat want = Quat::LookRotation(flat);
    t.SetRotation(turnSpeed > 0 ? RotateTowards(t.Rotation(), want, turnSpeed * dt) : want);
  }
}

}  // namespace zorv

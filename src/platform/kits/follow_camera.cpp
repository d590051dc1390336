/*
 * Gathers look input into two angles, from which the late update places the camera; without a
 * target it stays where it is.
 */
#include "platform/kits/follow_camera.h"

#include <algorithm>

namespace zorv {

void FollowCamera::AddLookInput(float horizontal, float vertical) {
  horizontalAngle += horizontal * lookSensitivity;
  verticalAngle = std::clamp(verticalAngle + vertical * lookSensitivity, minVerticalAngle, maxVerticalAngle);
}

void PlaceBehind(Transform& camera, const Transform& target, float height, float distance, float verticalAngle,
                 float horizontalAngle) {
  const Vec3 pivot = target.Position() + Vec3::Up() * height;
  const Quat look = Quat::Euler(verticalAngle, horizontalAngle, 0);
  // With both angles 0, height 1.5 and distance 4, a target at the origin puts the camera at (0,
  // 1.5, -4).
  camera.SetPosition(pivot + look * Vec3{0, 0, -distance});
  camera.SetRotation(look);
}

void FollowCamera::OnLateUpdate() {
  if (const GameObject* t = target.Get())
    PlaceBehind(transform(), t->transform(), height, distance, verticalAngle, horizontalAngle);
}

}  // namespace zorv

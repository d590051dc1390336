#include "platform/kits/follow_camera.h"

#include <algorithm>

namespace zorv {

void FollowCamera::AddLookInput(float horizontal, float vertical) {
  horizontalAngle += horizontal * lookSensitivity;
  verticalAngle = std::clamp(verticalAngle + vertical * lookSensitivity, minVerticalAngle, maxVerticalAngle);
}

void FollowCamera::OnLateUpdate() {
  const GameObject* t = target.Get();
  if (!t) return;
  const Vec3 pivot = t->transform().Position() + Vec3::Up() * height;
  const Quat look = Quat::Euler(verticalAngle, horizontalAngle, 0);
  transform().SetPosition(pivot + look * Vec3{0, 0, -distance});
  transform().SetRotation(look);
}

}  // namespace zorv

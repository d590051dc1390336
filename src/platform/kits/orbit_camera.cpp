#include "platform/kits/orbit_camera.h"

#include <algorithm>

namespace zorv {

void OrbitCamera::AddLookInput(float horizontal, float vertical) {
  horizontalAngle += horizontal * lookSensitivity;
  verticalAngle = std::clamp(verticalAngle + vertical * lookSensitivity, -89.0f, 89.0f);
}

GameObject* OrbitCamera::Target() const {
  if (targetIndex < 0 || static_cast<std::size_t>(targetIndex) >= characters.size()) return nullptr;
  return characters[static_cast<std::size_t>(targetIndex)].Get();
}

void OrbitCamera::OnLateUpdate() {
  const GameObject* t = Target();
  if (!t) return;
  const Vec3 pivot = t->transform().Position() + Vec3::Up() * height;
  const Quat look = Quat::Euler(verticalAngle, horizontalAngle, 0);
  transform().SetPosition(pivot + look * Vec3{0, 0, -distance});
  transform().SetRotation(look);
}

}  // namespace zorv

/*
 * Adds look input to two angles and has PlaceBehind pose the camera about the character picked by
 * index.
 */
#include "platform/kits/orbit_camera.h"

#include <algorithm>

#include "platform/kits/follow_camera.h"

namespace zorv {

void OrbitCamera::AddLookInput(float horizontal, float vertical) {
  horizontalAngle += horizontal * lookSensitivity;
  // These limits stop the camera just short of looking straight up or down.
  verticalAngle = std::clamp(verticalAngle + vertical * lookSensitivity, -89.0f, 89.0f);
}

GameObject* OrbitCamera::Target() const {
  // With 3 characters, 0 to 2 pass; -1 and 3 give nullptr.
  if (targetIndex < 0 || static_cast<std::size_t>(targetIndex) >= characters.size()) return nullptr;
  return characters[static_cast<std::size_t>(targetIndex)].Get();
}

void OrbitCamera::OnLateUpdate() {
  if (const GameObject* t = Target())
    PlaceBehind(transform(), t->transform(), height, distance, verticalAngle, horizontalAngle);
}

}  // namespace zorv

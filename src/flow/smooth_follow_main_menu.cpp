/*
 * A timer moves the target index round the list, and the late update places the camera behind the
 * target at that index. Angle and height ease towards their goals, while the horizontal distance
 * stays fixed.
 */
#include "flow/smooth_follow_main_menu.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace zorv {
namespace {

// Moves angle a towards b (degrees) by the fraction t, turning the shorter way.
float LerpAngle(float a, float b, float t) {
  // The remainder lies between -360 and 360, and the corrections bring it within 180 either way.
  // From 350 to 10, d is -340 and then 20, so the turn goes forward through 360.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return a + d * t;
}

}  // namespace

void SmoothFollowMainMenu::OnStart() { localHeight = height; }

void SmoothFollowMainMenu::OnUpdate() {
  switchTime += static_cast<float>(engine().clock().DeltaTime());
  if (switchTime < targetSwitchTime) return;
  switchTime = 0;
  if (target.empty()) return;
  targetIndex = targetIndex + 1 >= static_cast<int>(target.size()) ? 0 : targetIndex + 1;
}

void SmoothFollowMainMenu::OnLateUpdate() {
  if (targetIndex < 0 || static_cast<std::size_t>(targetIndex) >= target.size()) return;
  GameObject* current = target[static_cast<std::size_t>(targetIndex)].Get();
  if (!current) return;
  const Transform& goal = current->transform();
  Transform& cam = transform();
  const float dt = static_cast<float>(engine().clock().DeltaTime());
  const Vec3 goalPosition = goal.Position();

  const float wantedAngle = goal.EulerAngles().y;
  const float wantedHeight = goalPosition.y + height;
  // The clamp stops a long frame from overshooting the goal. With damping 3 and a 0.02 s frame, 6%
  // of the remaining angle is covered.
  const float angle = LerpAngle(cam.EulerAngles().y, wantedAngle, std::clamp(rotationDamping * dt, 0.0f, 1.0f));
  const float currentHeight = cam.Position().y;
  const float newHeight = currentHeight + (wantedHeight - currentHeight) * std::clamp(heightDamping * dt, 0.0f, 1.0f);

  // Only the eased yaw sets the offset, so a pitched or rolled target does not tilt it; the height
  // is then replaced by its own eased value.
  Vec3 placed = goalPosition - Quat::Euler(0, angle, 0) * Vec3::Forward() * distance;
  placed.y = newHeight;
  cam.SetPosition(placed);
  // This must follow the move, since the view direction depends on the new position.
  cam.LookAt(goalPosition);
}

void SmoothFollowMainMenu::switchTarget() {
  if (!target.empty()) target[0] = extraTarget;
}

}  // namespace zorv

/*
 * Turns the object by speed times the fixed step, so the rate does not depend on the step length:
 * 50 degrees per second over 0.02 s gives 1 degree.
 */
#include "flow/rotate_bike_menu.h"

#include "platform/engine/engine.h"

namespace zorv {

void rotateBikeMenu::OnFixedUpdate() {
  Vec3 axis;
  if (xx) {
    axis = Vec3::Right();
  } else if (yy) {
    axis = Vec3::Up();
  } else if (zz) {
    axis = Vec3::Forward();
  } else {
    return;
  }
  const float step = speed * static_cast<float>(engine().clock().FixedDeltaTime());
  if (forword) {
    transform().Rotate(axis * -step);
  } else if (reverse) {
    transform().Rotate(axis * step);
  }
}

}  // namespace zorv

/*
 * Scales Speed by the frame's delta time, so 20 degrees per second turns 0.5 degrees in a 0.025 s
 * frame, whatever the frame rate.
 */
#include "flow/rotate_obj.h"

#include "platform/engine/engine.h"

namespace zorv {

void RotateObj::OnUpdate() {
  const float step = Speed * static_cast<float>(engine().clock().DeltaTime());
  switch (rotateDirection) {
    case RotateDirection::RotateX: transform().Rotate({step, 0, 0}); break;
    case RotateDirection::RotateY: transform().Rotate({0, step, 0}); break;
    case RotateDirection::RotateZ: transform().Rotate({0, 0, step}); break;
  }
}

}  // namespace zorv

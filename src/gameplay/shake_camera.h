#pragma once
// Camera shake: jitters position and/or rotation around a recorded pose, fading out by a
// fixed amount every rendered frame.
#include "platform/engine/component.h"
#include "platform/world/math.h"

namespace zorv {

class ShakeCamera : public Component {
 public:
  bool shakePosition = true;
  bool shakeRotation = true;
  float shakeIntensity = 0.5f;  // starting intensity
  float shakeDecay = 0.02f;     // intensity lost per frame
  Vec3 OriginalPos;             // recorded by DoShake
  Quat OriginalRot;
  bool isShakeRunning = false;

  void DoShake();

 private:
  // A shake dropped with its deactivated camera must not block every later one.
  void OnDisable() override { isShakeRunning = false; }
  Sequence Shake();
};

}  // namespace zorv

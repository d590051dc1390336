#pragma once
// Camera shake: jitters position and/or rotation around a recorded pose, fading out by a
// fixed amount every rendered frame, then puts the camera back where it stood before it.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

class ShakeCamera : public Component {
 public:
  bool shakePosition = true;
  bool shakeRotation = true;
  float shakeIntensity = 0.5f;  // starting intensity
  float shakeDecay = 0.02f;     // intensity lost per frame
  Vec3 OriginalPos;             // recorded by DoShake, in the parent's space
  Quat OriginalRot;
  bool isShakeRunning = false;

  void DoShake();

 private:
  void OnDisable() override;
  Sequence Shake();
  void RestoreRestPose();

  Vec3 restPos_;  // the pose before the first of overlapping shakes
  Quat restRot_;
};

}  // namespace zorv

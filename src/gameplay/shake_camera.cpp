#include "gameplay/shake_camera.h"

#include "platform/engine/engine.h"

namespace zorv {
namespace {

constexpr float kRotationScale = 0.2f;

}  // namespace

void ShakeCamera::DoShake() {
  // Re-recorded even mid-shake: the running shake then centres on the new pose. Measured in
  // the parent's space, so a lens under a moving rig shakes about where the rig holds it.
  OriginalPos = transform().LocalPosition();
  OriginalRot = transform().LocalRotation();
  if (!isShakeRunning) {
    restPos_ = OriginalPos;
    restRot_ = OriginalRot;
  }
  if (gameObject().ActiveInHierarchy()) StartSequence(Shake());
}

Sequence ShakeCamera::Shake() {
  if (isShakeRunning) co_return;
  isShakeRunning = true;
  Random& random = engine().random();
  // Frames, not time: each rendered frame takes one step off the intensity.
  for (float c = shakeIntensity; c > 0; c -= shakeDecay) {
    if (shakePosition) transform().SetLocalPosition(OriginalPos + random.InsideUnitSphere() * c);
    if (shakeRotation) {
      Quat q = OriginalRot;
      q.x += random.Range(-c, c) * kRotationScale;
      q.y += random.Range(-c, c) * kRotationScale;
      q.z += random.Range(-c, c) * kRotationScale;
      q.w += random.Range(-c, c) * kRotationScale;
      transform().SetLocalRotation(q);
    }
    co_await NextFrame();
  }
  isShakeRunning = false;
  // Left at its last jolt, the camera would stay tilted and off its rig for good.
  RestoreRestPose();
}

void ShakeCamera::RestoreRestPose() {
  if (shakePosition) transform().SetLocalPosition(restPos_);
  if (shakeRotation) transform().SetLocalRotation(restRot_);
}

void ShakeCamera::OnDisable() {
  // A shake dropped with its deactivated camera must not block every later one, nor leave
  // the camera jolted.
  if (isShakeRunning) RestoreRestPose();
  isShakeRunning = false;
}

}  // namespace zorv

#include "gameplay/shake_camera.h"

#include "platform/engine/engine.h"

namespace zorv {
namespace {

constexpr float kRotationScale = 0.2f;

}  // namespace

void ShakeCamera::DoShake() {
  // Re-recorded even mid-shake: the running shake then centres on the new pose.
  OriginalPos = transform().Position();
  OriginalRot = transform().Rotation();
  if (gameObject().ActiveInHierarchy()) StartSequence(Shake());
}

Sequence ShakeCamera::Shake() {
  if (isShakeRunning) co_return;
  isShakeRunning = true;
  Random& random = engine().random();
  // Frames, not time: each rendered frame takes one step off the intensity.
  for (float c = shakeIntensity; c > 0; c -= shakeDecay) {
    if (shakePosition) transform().SetPosition(OriginalPos + random.InsideUnitSphere() * c);
    if (shakeRotation) {
      Quat q = OriginalRot;
      q.x += random.Range(-c, c) * kRotationScale;
      q.y += random.Range(-c, c) * kRotationScale;
      q.z += random.Range(-c, c) * kRotationScale;
      q.w += random.Range(-c, c) * kRotationScale;
      transform().SetRotation(q);
    }
    co_await NextFrame();
  }
  isShakeRunning = false;
}

}  // namespace zorv

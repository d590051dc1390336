/*
 * Each enable starts a two-second turn on unscaled time; the completion callback holds a handle
 * and checks it, so a button gone by then is skipped.
 */
#include "flow/button_animation.h"

#include "platform/engine/engine.h"
#include "platform/world/tween.h"

namespace zorv {
namespace {
constexpr double kSpinSeconds = 2.0;
}  // namespace

void ButtonAnimation::OnEnable() {
  TweenOptions options;
  options.ignoreTimeScale = true;
  options.onComplete = [self = HandleAs<ButtonAnimation>()] {
    if (self) self->resetObject();
  };
  Tween::RotateBy(gameObject(), {0, 0, 360}, kSpinSeconds, std::move(options));
}

void ButtonAnimation::resetObject() { transform().SetLocalRotation(Quat::Identity()); }

}  // namespace zorv

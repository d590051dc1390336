/*
 * Emits a "timescale" event with the value kept after clamping, and derives each frame's scaled
 * delta from the real one.
 */
#include "platform/engine/clock.h"

#include "platform/engine/event_bus.h"

namespace zorv {

void Clock::SetTimeScale(double scale) {
  if (scale < 0) scale = 0;
  timeScale_ = scale;
  if (events_) events_->Emit("timescale", {{"value", scale}});
}

void Clock::Advance(double realDelta) noexcept {
  unscaledDeltaTime_ = realDelta;
  deltaTime_ = realDelta * timeScale_;
  realTime_ += realDelta;
  time_ += deltaTime_;
  ++frameCount_;
}

}  // namespace zorv

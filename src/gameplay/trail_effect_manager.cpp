#include "gameplay/trail_effect_manager.h"

#include "platform/engine/game_object.h"

namespace zorv {

namespace {
constexpr float kTurnLength = 0.1f;
constexpr float kStep = 0.05f;
constexpr double kStepInterval = 0.1;
}  // namespace

void TrailEffectManager::OnStart() {
  if (auto* own = GetComponent<TrailRenderer>()) trailRender = own->HandleAs<TrailRenderer>();
  StartSequence(Pulse());
}

Sequence TrailEffectManager::Pulse() {
  for (;;) {
    Step();
    co_await Wait(kStepInterval);
  }
}

void TrailEffectManager::Step() {
  if (!trailRender) return;
  float& length = trailRender->time;
  // Turning round costs a step of its own, so one full swing takes four steps.
  if (!isMoveUp) {
    if (length > kTurnLength) {
      length -= kStep;
    } else {
      isMoveUp = true;
    }
  } else {
    if (length < kTurnLength) {
      length += kStep;
    } else {
      isMoveUp = false;
    }
  }
}

}  // namespace zorv

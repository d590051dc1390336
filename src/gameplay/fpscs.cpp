#include "gameplay/fpscs.h"

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace zorv {
namespace {

constexpr int kTargetFrameRate = 300;

}  // namespace

void FPSCS::OnCreate() {
  // Uncapped as far as the device allows, so the display shows what it can really do.
  engine().clock().SetTargetFrameRate(kTargetFrameRate);
}

void FPSCS::OnStart() {
  if (!FPSText) {
    log().Warning("FPSCS needs a Text label in FPSText; frame rate display switched off");
    SetEnabled(false);
    return;
  }
  timeleft = updateInterval;
}

void FPSCS::OnUpdate() {
  const Clock& clock = engine().clock();
  const double frameTime = clock.DeltaTime();
  // A frame that took no time (the first one, or a stopped clock) has no rate.
  if (frameTime <= 0) return;
  timeleft -= static_cast<float>(frameTime);
  accum += static_cast<float>(clock.TimeScale() / frameTime);
  ++frames;
  if (timeleft > 0) return;
  if (FPSText) FPSText->text = fmt::format(":FPS = {:.2f}", accum / static_cast<float>(frames));
  accum = 0;
  frames = 0;
  timeleft = updateInterval;
}

}  // namespace zorv

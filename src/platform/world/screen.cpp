/*
 * Keeps the screen size, density and keep-awake flag in one state object among the running
 * engine's services, created by whichever accessor comes first. Getters and setters all go through
 * State(), which gives null when no engine runs or the object cannot be made. Reads then fall back
 * to the defaults and writes are dropped, so no accessor throws.
 */
#include "platform/world/screen.h"

#include "platform/engine/engine.h"

namespace zorv {
namespace {
// The running engine's screen; a new engine starts from the default phone.
struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float density = Screen::kDefaultDensity;
  bool keptAwake = false;
};

ScreenState* State() noexcept {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  try {
    return &engine->services().GetOrCreate<ScreenState>();
  } catch (...) {
    return nullptr;  // out of memory: the defaults stand
  }
}
}  // namespace

int Screen::Width() noexcept {
  const ScreenState* s = State();
  return s ? s->width : kDefaultWidth;
}
int Screen::Height() noexcept {
  const ScreenState* s = State();
  return s ? s->height : kDefaultHeight;
}
float Screen::Density() noexcept {
  const ScreenState* s = State();
  return s ? s->density : kDefaultDensity;
}

void Screen::SetSize(int width, int height) noexcept {
  if (width < 1 || height < 1) return;
  if (ScreenState* s = State()) {
    s->width = width;
    s->height = height;
  }
}

void Screen::SetDensity(float density) noexcept {
  // Written as a negated test so that NaN is rejected too; `density <= 0` would let it through.
  if (!(density > 0)) return;
  if (ScreenState* s = State()) s->density = density;
}

bool Screen::KeptAwake() noexcept {
  const ScreenState* s = State();
  return s && s->keptAwake;
}

void Screen::SetKeptAwake(bool awake) noexcept {
  if (ScreenState* s = State()) s->keptAwake = awake;
}

}  // namespace zorv

/*
 * Moves a dialog between its rest point and a screen edge with one tween at a time, held in move_.
 * Enabling the object starts the entry; the exit deactivates it at the end, so activating it again
 * replays the entry.
 */
#include "flow/dialog_animation.h"

#include "platform/engine/engine.h"
#include "platform/world/screen.h"

namespace zorv {
namespace {
constexpr double kEntrySeconds = 2.0;
constexpr double kExitSeconds = 1.25;
}  // namespace

void DialogAnimation::OnEnable() { playAnimation(); }

// The remainder is 0 to 3, one per edge: a draw of 6 gives 2.
int DialogAnimation::DrawEdge() { return engine().random().Range(1, 10000) % 4; }

void DialogAnimation::playAnimation() {
  const int k = DrawEdge();
  Transform& t = transform();
  // Zeroing the local position first makes the world position read next the rest point; otherwise
  // a dialog that had flown out would rest where its exit ended.
  t.SetLocalPosition(Vec3::Zero());
  const Vec3 rest = t.Position();
  const auto w = static_cast<float>(Screen::Width());
  const auto h = static_cast<float>(Screen::Height());
  Vec3 from = rest;
  switch (k) {
    case 0: from.x = w; break;
    case 1: from.x = 0; break;
    case 2: from.y = 0; break;
    default: from.y = h; break;
  }
  // An exit still running would hide the dialog that has just been opened again.
  move_.Cancel();
  t.SetPosition(from);
  move_ = Tween::Move(gameObject(), rest, kEntrySeconds);
}

void DialogAnimation::exitAnimation() {
  const int k = DrawEdge();
  const auto w = static_cast<float>(Screen::Width());
  const auto h = static_cast<float>(Screen::Height());
  Vec3 to = transform().Position();
  switch (k) {
    case 0: to.x = -2 * w; break;
    case 1: to.x = 2 * w; break;
    case 2: to.y = -2 * h; break;
    default: to.y = 2 * h; break;
  }
  move_.Cancel();
  TweenOptions options;
  // Holds a handle instead of a bare this, so a dialog destroyed before the tween ends is not
  // touched.
  options.onComplete = [self = HandleAs<DialogAnimation>()] {
    if (self) self->hideObject();
  };
  move_ = Tween::Move(gameObject(), to, kExitSeconds, std::move(options));
}

void DialogAnimation::hideObject() { gameObject().SetActive(false); }

}  // namespace zorv

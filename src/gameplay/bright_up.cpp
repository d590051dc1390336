/*
 * Counts an opacity value down once per late update and writes it to the image as black with
 * falling alpha. Each enable restarts the fade from full black.
 */
#include "gameplay/bright_up.h"

#include "platform/engine/engine.h"

namespace zorv {
namespace {

constexpr float kOpaque = 255.0f;
constexpr float kFadeStep = 2.5f;  // per frame: 102 frames from opaque to clear

}  // namespace

void BrightUp::OnEnable() {
  Image* own = GetComponent<Image>();
  image = own ? own->HandleAs<Image>() : Handle<Image>();
  currentTrans = kOpaque;
  if (image) {
    image->SetEnabled(true);
    image->color = Color::Black();
  }
}

void BrightUp::OnLateUpdate() {
  if (currentTrans > 0) {
    // Alpha runs from 0 to 1, so a remaining 127.5 gives 0.5.
    if (image) image->color = Color{0, 0, 0, currentTrans / kOpaque};
    currentTrans -= kFadeStep;
    return;
  }
  if (isDestroyed) {
    engine().Destroy(gameObject());
  } else if (image) {
    image->SetEnabled(false);
  }
}

}  // namespace zorv

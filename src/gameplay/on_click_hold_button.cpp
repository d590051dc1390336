#include "gameplay/on_click_hold_button.h"

#include "platform/engine/game_object.h"
#include "platform/world/ui.h"

namespace zorv {

void OnClickHoldButton::OnPointerDown() {
  // A second finger must not start a second repeat.
  StopSequence(repeat);
  repeat = StartSequence(RepeatClicks());
}

void OnClickHoldButton::OnPointerUp() {
  StopSequence(repeat);
  repeat = {};
}

Sequence OnClickHoldButton::RepeatClicks() {
  for (;;) {
    if (Button* button = GetComponent<Button>()) button->onClick.Invoke();
    co_await NextFrame();
  }
}

}  // namespace zorv

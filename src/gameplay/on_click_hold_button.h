#pragma once
// Press-and-hold on a UI button: its click actions run at the press and then every frame
// until the finger lifts. The release's own click is the button's business.
#include "platform/engine/component.h"
#include "platform/world/pointer.h"

namespace zorv {

class OnClickHoldButton : public Component, public PointerHandler {
 public:
  SequenceId repeat;  // the running repeat, if any

  // Pointer events of the button's object.
  void OnPointerDown() override;
  void OnPointerUp() override;

 private:
  Sequence RepeatClicks();
};

}  // namespace zorv

#pragma once
// A door opened through its animator's "Open" state; once it has finished opening it stays open.
#include "platform/engine/component.h"
#include "platform/world/animator.h"

namespace zorv {

class DoorAnimations : public Component {
 public:
  bool doorState = false;         // finished opening; cannot open again
  Handle<Animator> DoorAnimator;  // the object's own, taken when started

  void OpenDoor();
  void CloseDoor();

 private:
  void OnStart() override;
  Sequence MarkOpenLater();
};

}  // namespace zorv

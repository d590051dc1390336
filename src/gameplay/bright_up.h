#pragma once
// Fade-in from black: a full-screen overlay that loses a fixed step of opacity every
// rendered frame, then goes away.
#include "platform/engine/component.h"
#include "platform/world/ui.h"

namespace zorv {

class BrightUp : public Component {
 public:
  bool isDestroyed = true;      // remove the object at the end; false only switches the image off
  Handle<Image> image;          // its own, taken on enable
  float currentTrans = 255.0f;  // remaining opacity, 0 to 255

 private:
  void OnEnable() override;
  void OnLateUpdate() override;
};

}  // namespace zorv

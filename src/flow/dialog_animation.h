#pragma once
// Flies a dialog in from a random screen edge when it appears, and out to a random far side
// on exitAnimation(), hiding it once it is off screen. Positions are screen pixels: the
// dialog's parent stands where the dialog rests.
#include "platform/engine/component.h"
#include "platform/world/tween.h"

namespace zorv {

class DialogAnimation : public Component {
 public:
  void playAnimation();
  void exitAnimation();
  void hideObject();

 private:
  void OnEnable() override;
  [[nodiscard]] int DrawEdge();
  Tween move_;
};

}  // namespace zorv

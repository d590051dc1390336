#pragma once
// Spins a button one full turn about z whenever it appears, also while the game is paused.
#include "platform/engine/component.h"

namespace zorv {

class ButtonAnimation : public Component {
 public:
  // Puts the button back upright.
  void resetObject();

 private:
  void OnEnable() override;
};

}  // namespace zorv

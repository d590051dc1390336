#pragma once
// Spins a menu prop about one of its own axes each physics step.
#include "platform/engine/component.h"

namespace zorv {

class rotateBikeMenu : public Component {
 public:
  float speed = 50;                         // degrees per second
  bool xx = false, yy = false, zz = false;  // axis: the first one set wins
  bool forword = false, reverse = false;    // direction: forword wins; neither means no spin

 private:
  void OnFixedUpdate() override;
};

}  // namespace zorv

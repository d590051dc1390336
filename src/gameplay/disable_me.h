#pragma once
// Removes (or only hides) its object a fixed time after each enable.
#include "platform/engine/component.h"

namespace zorv {

class DisableMe : public Component {
 public:
  bool destroy = true;  // destroy the object; false only deactivates it
  float time = 2.0f;    // seconds after each enable

 private:
  void OnEnable() override;
  Sequence RemoveAfter(double delay);
};

}  // namespace zorv

#pragma once
// Lets level data and animations hide an object through one call.
#include "platform/engine/component.h"

namespace zorv {

class HideObject : public Component {
 public:
  void Hide();
};

}  // namespace zorv

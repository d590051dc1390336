#pragma once
// Debugging aid: a button that restarts the test gameplay scene.
#include "platform/engine/component.h"

namespace zorv {

class TestScript : public Component {
 public:
  void Restart();
};

}  // namespace zorv

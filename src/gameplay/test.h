#pragma once
// Debugging aid: lists the blend shapes of every skinned mesh below its object.
#include "platform/engine/component.h"

namespace zorv {

class Test : public Component {
 private:
  void OnStart() override;
};

}  // namespace zorv

#pragma once
// Kept on the ad test scene for its one setting; it does nothing.
#include "platform/engine/component.h"

namespace zorv {

class DummyAds_TimeController : public Component {
 public:
  float initial_TimeScale = 1.0f;
};

}  // namespace zorv

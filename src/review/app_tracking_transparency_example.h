#pragma once
// Reports the player's tracking-consent answer to the engine's analytics. Nothing in the
// game calls it yet; it does nothing on its own.
#include <string>

#include "platform/engine/component.h"

namespace zorv {

class AppTrackingTransparencyExample : public Component {
 public:
  // One entry: the application's version text to the answer.
  void appTracking(const std::string& condition);
};

}  // namespace zorv

#pragma once
// The woman of the opening scene falls ten seconds after the level starts.
#include "platform/engine/component.h"

namespace zorv {

class WomanFalling : public Component {
 private:
  void OnStart() override;
  Sequence FallLater();
};

}  // namespace zorv

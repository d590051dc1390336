#pragma once
// Hit sparks: the effect object removes itself two seconds after it starts.
#include "platform/engine/component.h"

namespace zorv {

class HitParticles_Enabler : public Component {
 private:
  void OnStart() override;
};

}  // namespace zorv

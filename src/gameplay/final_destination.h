#pragma once
// A route marker: when the player reaches it, the next stretch of the route shows and this
// marker goes away.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace zorv {

class FinalDestination : public Component {
 public:
  Handle<GameObject> NextPath;

 private:
  void OnStart() override;
  void OnTriggerEnter(const Contact& contact) override;
};

}  // namespace zorv

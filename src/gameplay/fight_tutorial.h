#pragma once
// First-play fight hint: the kick and punch hints pulse for two seconds when the player walks
// in; after that the tutorial is marked done for good.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class Fight_Tutorial : public Component {
 public:
  Handle<GameObject> kick;  // hint with an animator
  Handle<GameObject> puch;  // hint with an animator

 private:
  void OnStart() override;
  void OnTriggerEnter(const Contact& contact) override;
  Sequence ShowHints();
};

}  // namespace zorv

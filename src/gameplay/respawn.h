#pragma once
// A 2D area that puts whatever enters it back at a fixed node (its rotation is kept).
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace zorv {

class Respawn : public Component {
 public:
  Handle<GameObject> RespawnNode;

 private:
  void OnTriggerEnter2D(const Contact& contact) override;
};

}  // namespace zorv

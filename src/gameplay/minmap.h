#pragma once
// Minimap camera: hovers at its own height over the character the player chose.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class Minmap : public Component {
 public:
  std::vector<Handle<GameObject>> Players;  // one per playable character, by character index
  Handle<GameObject> currentPlayer;         // taken from Players by "SelectedPlayer" when started

 private:
  void OnStart() override;
  void OnLateUpdate() override;
};

}  // namespace zorv

#pragma once
// Lays out the level that the legacy level screen chose: keeps that level's items, removes
// the others, and puts the player on that level's start marker.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace zorv {

class PlayerPositionManager : public Component {
 public:
  static int currentLevel;  // 0 until a level is chosen; lives for the process

  std::vector<Handle<GameObject>> playerPositions;  // one start marker per level
  std::vector<Handle<GameObject>> levelItems;       // one group of level objects per level
  Handle<GameObject> playerHolder;                  // may be empty

  void showHideLevelItems(int num);
  void setPlayerPosition(int num);

 private:
  void OnStart() override;
};

}  // namespace zorv

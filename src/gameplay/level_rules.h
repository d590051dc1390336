#pragma once
// The level's own rules: its fail zones report to this scene's HUD, and the player's death
// fails the level, once. The player and its car stand at the top of the scene, as the
// character kits expect of what they drive: touch tests look at the root of what touched them.
#include <vector>

#include "flow/game_play_hud.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class LevelRules final : public Component {
 public:
  Handle<GameObject> player;
  std::vector<Handle<GameObject>> standAlone;  // lifted out of the level copy when it starts
  bool failRaised = false;

 private:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void WireFailZones();

  Handle<GamePlayHud> hud_;
};

}  // namespace zorv

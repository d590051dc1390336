#pragma once
// A fail zone: the player touching it opens the HUD's fail panel after the HUD's wait.
#include "flow/game_play_hud.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace zorv {

class LEvelFail : public Component {
 public:
  Handle<GamePlayHud> GP;

 private:
  void OnCollisionEnter(const Contact& c) override;
};

}  // namespace zorv

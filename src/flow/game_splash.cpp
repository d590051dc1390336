#include "flow/game_splash.h"

#include "platform/engine/engine.h"

namespace zorv {

void GameSplash::OnStart() {
  if (!videoName.empty()) engine().application().PlayFullScreenVideo(videoName, true);
  Invoke([this] { engine().LoadScene("Main_Menu"); }, 0.01);
}

}  // namespace zorv

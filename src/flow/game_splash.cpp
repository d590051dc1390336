#include "flow/game_splash.h"

#include "platform/engine/engine.h"

namespace zorv {

void GameSplash::OnStart() { StartSequence(PlayThenLoad()); }

Sequence GameSplash::PlayThenLoad() {
  // A full-screen video holds the screen until it ends; the menu loads only after that.
  if (!videoName.empty()) {
    const double length = engine().application().PlayFullScreenVideo(videoName, true);
    if (length > 0) co_await WaitRealtime(length);
  }
  co_await Wait(0.01);
  engine().LoadScene("Main_Menu");
}

}  // namespace zorv

#include "flow/menu_controller.h"

#include "ads/remote_switches.h"
#include "flow/current_scene_change_details.h"
#include "flow/sound_manager.h"
#include "platform/engine/engine.h"

namespace zorv {

void MenuController::gotoGamePlay() { StartSequence(GoToGameplayAfterFrame()); }

Sequence MenuController::GoToGameplayAfterFrame() {
  co_await Wait(0);
  if (RemoteSwitch("LevelsButtonAd")) currentSceneChangeDetails::ShowAd = true;
  currentSceneChangeDetails::sceneName = "GamePlay 3-New";
  engine().LoadScene("Loading");
}

void MenuController::OnVolumeChange() {
  if (soundManager::instance) soundManager::instance->OnVolumeChange();
}

void MenuController::OnMusicVolumeChange() {
  if (soundManager::instance) soundManager::instance->OnMusicVolumeChange();
}

}  // namespace zorv

/*
 * Builds the level from the stored mode and level index when the component is created, then sets
 * up the ads when it starts.
 */
#include "flow/level_loader.h"

#include "ads/ad_controller.h"
#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {

std::string LevelLoader::LevelResource(int mode, int selectedLevel) {
  return "Mode0" + std::to_string(mode) + "/level0" + std::to_string(selectedLevel + 1);
}

void LevelLoader::OnCreate() {
  ProgressStore& store = engine().store();
  int mode = store.GetInt(keys::kMode, 1);
  int selectedLevel = store.GetInt(keys::kSelectedLevel, 0);
  if (mode == 1 || mode == 2) {
    if (mode == 1) log().Info("lEVEL NO  " + std::to_string(selectedLevel + 1));
    engine().Instantiate("Assets/Desert2");
    engine().Instantiate(LevelResource(mode, selectedLevel));
  }
  engine().UnloadUnusedResources();
}

void LevelLoader::OnStart() {
  auto ad = AdController::instance;
  if (!ad) return;
  int selectedLevel = engine().store().GetInt(keys::kSelectedLevel, 0);
  // The index counts from 0, so indexes 4, 8 and 12, which are the fifth, ninth and thirteenth
  // levels, run the check. Index 0 would pass the remainder test too, hence the first condition.
  if (selectedLevel > 0 && selectedLevel % 4 == 0) ad->CheckMyInternet();
  ad->ShowBannerAd();
  ad->HideBannerAd(AdController::BannerAdTypes::NATIVE);
}

}  // namespace zorv

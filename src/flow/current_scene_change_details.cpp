#include "flow/current_scene_change_details.h"

#include "platform/engine/process_statics.h"

namespace zorv {

std::string currentSceneChangeDetails::sceneName = "MainMenu";
bool currentSceneChangeDetails::ShowAd = false;
bool currentSceneChangeDetails::firstOpen = true;
bool currentSceneChangeDetails::GotoModesFromGameplay = false;

namespace {
const bool kStaticsRegistered = ProcessStatics::Register([] {
  currentSceneChangeDetails::sceneName = "MainMenu";
  currentSceneChangeDetails::ShowAd = false;
  currentSceneChangeDetails::firstOpen = true;
  currentSceneChangeDetails::GotoModesFromGameplay = false;
});
}  // namespace

}  // namespace zorv

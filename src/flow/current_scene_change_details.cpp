/*
 * Holds the process-wide scene hand-over values and registers two functions for them: one puts
 * back the starting values, the other prints them as text. A new field needs its definition, its
 * reset and its text entry kept in step.
 */
#include "flow/current_scene_change_details.h"

#include <string>

#include "platform/engine/process_statics.h"

namespace zorv {

std::string currentSceneChangeDetails::sceneName = "MainMenu";
bool currentSceneChangeDetails::ShowAd = false;
bool currentSceneChangeDetails::firstOpen = true;
bool currentSceneChangeDetails::GotoModesFromGameplay = false;

namespace {
// The constant exists for its initializer, which performs the registration during static
// initialization.
const bool kStaticsRegistered = ProcessStatics::Register(
    [] {
      currentSceneChangeDetails::sceneName = "MainMenu";
      currentSceneChangeDetails::ShowAd = false;
      currentSceneChangeDetails::firstOpen = true;
      currentSceneChangeDetails::GotoModesFromGameplay = false;
    },
    [] {
      auto flag = [](bool b) { return b ? "true" : "false"; };
      return "currentSceneChangeDetails sceneName=" + currentSceneChangeDetails::sceneName +
             " ShowAd=" + flag(currentSceneChangeDetails::ShowAd) +
             " firstOpen=" + flag(currentSceneChangeDetails::firstOpen) +
             " GotoModesFromGameplay=" + flag(currentSceneChangeDetails::GotoModesFromGameplay);
    });
}  // namespace

}  // namespace zorv

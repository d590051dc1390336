/*
 * Holds the loading screen for a fixed wait, then starts the load of the scene named in
 * currentSceneChangeDetails. Enabling starts that timed sequence, while start plays a random track
 * and makes the app-open request. The scene that leads here leaves its wishes in statics:
 * sceneName is the target and ShowAd asks for an interstitial.
 */
#include "flow/loading_handler.h"

#include <string>

#include "ads/ad_controller.h"
#include "ads/remote_switches.h"
#include "flow/current_scene_change_details.h"
#include "flow/progress_keys.h"
#include "flow/sound_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/process_statics.h"
#include "platform/services/progress_store.h"

namespace zorv {

bool loadingHandler::ShowAppOpenOnlyOnce = true;

namespace {
// The constant exists so that the registration runs during static initialisation. It hands over
// one function that puts the flag back to true and one that prints it.
const bool kStaticsRegistered =
    ProcessStatics::Register([] { loadingHandler::ShowAppOpenOnlyOnce = true; },
                             [] {
                               return std::string("loadingHandler::ShowAppOpenOnlyOnce=") +
                                      (loadingHandler::ShowAppOpenOnlyOnce ? "true" : "false");
                             });
}  // namespace

void loadingHandler::OnEnable() { StartSequence(WaitAndLoad()); }

Sequence loadingHandler::WaitAndLoad() {
  if (currentSceneChangeDetails::firstOpen) {
    currentSceneChangeDetails::firstOpen = false;
    co_await Wait(kFirstVisitSeconds);
  } else {
    if (auto ad = AdController::instance) {
      ad->showNativeBannerAd();
      ad->HideBannerAd();
      if (currentSceneChangeDetails::ShowAd) {
        // Cleared before the ad is requested, so one wish gives one interstitial.
        currentSceneChangeDetails::ShowAd = false;
        ad->ShowAd(AdController::AdType::INTERSTITIAL);
      }
    }
    co_await Wait(kLaterVisitSeconds);
  }
  if (auto ad = AdController::instance) ad->hideNativeBannerAd();
  // A target missing from the build (logged by the load) must not strand the player here.
  if (!engine().LoadSceneAsync(currentSceneChangeDetails::sceneName)) engine().LoadSceneAsync("MainMenu");
}

void loadingHandler::OnStart() {
  if (auto sound = soundManager::instance) {
    if (!sound->backgroundMusicClips.empty() && !sound->backgroundMusicClips[0].clips.empty()) {
      const auto& clips = sound->backgroundMusicClips[0].clips;
      int pick = engine().random().Range(0, static_cast<int>(clips.size()));
      sound->playMusicSound(clips[static_cast<std::size_t>(pick)], engine().store().GetFloat(keys::kMusicVolume, 1.0f));
    }
  }
  if (ShowAppOpenOnlyOnce) {
    ShowAppOpenOnlyOnce = false;
    // The flag is already spent here, so a start without a controller or with the switch off uses
    // up the chance too.
    if (auto ad = AdController::instance; ad && RemoteSwitch("FirstTime_AppOpen_Ad_Active"))
      ad->ShowAppOpenAdAtFirstTimeIfAvailable();
  }
}

}  // namespace zorv

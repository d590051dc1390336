/*
 * Makes the ad calls only if a controller exists, but schedules the change to the next scene
 * either way.
 */
#include "flow/splash_logo_scenee.h"

#include "ads/ad_controller.h"
#include "platform/engine/engine.h"

namespace zorv {

void SplashLogoScenee::OnStart() {
  if (auto ad = AdController::instance) {
    ad->CheckMyInternet();
    ad->RequestAppOpenAtStartOfGame();
  }
  Invoke([this] { ChangeScene(); }, kSplashSeconds);
}

void SplashLogoScenee::ChangeScene() { engine().LoadScene("Loading"); }

}  // namespace zorv

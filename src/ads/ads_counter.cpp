/*
 * Runs real-time waits that start when a panel is enabled: the countdown ends by having the
 * controller show its ad, the loading overlay by destroying its own object.
 */
#include "ads/ads_counter.h"

#include <cmath>
#include <string>

#include "ads/ad_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {

void RealtimeCountdown::OnEnable() { StartSequence(CountDown()); }

Sequence RealtimeCountdown::CountDown() {
  double left = seconds;
  while (left > 0) {
    if (counterText) counterText->text = std::to_string(static_cast<int>(std::ceil(left)));
    // The last step is only the fraction left: 2.5 shows 3, 2, 1 and waits 1, 1 and 0.5 seconds.
    const double step = left < 1.0 ? left : 1.0;
    co_await WaitRealtime(step);
    left -= step;
  }
  OnCountEnd();
}

void AdsCounter::OnCountEnd() {
  if (auto ad = AdController::instance) ad->ShowAdAfterTheCounter();
  // Hidden even when the controller is gone; the next activation can then run OnEnable and count
  // again.
  gameObject().SetActive(false);
}

void AdsLoadingOverlay::OnEnable() { StartSequence(Hold()); }

Sequence AdsLoadingOverlay::Hold() {
  co_await WaitRealtime(seconds);
  AdController::DestroyAdsLoadingUI();
  engine().Destroy(gameObject());
}

void RegisterAdsLoadingUITemplate(Resources& resources) {
  // The name must match the one ShowAdsLoadingUI instantiates.
  resources.Register("AdsLoadingUI", [](GameObject& object) {
    object.AddComponent<AdsLoadingOverlay>();
    // A small card at the top left while the ad is fetched, clear of the panels in the middle.
    object.AddComponent<RectTransform>().Place({0, 0}, {24, 100}, {340, 90}, {0, 0});
    GameObject& label = object.AddChild("LoadingText");
    label.AddComponent<Text>("Loading ad...");
    label.AddComponent<RectTransform>().Stretch(16, 16, 16, 16);
  });
}

}  // namespace zorv

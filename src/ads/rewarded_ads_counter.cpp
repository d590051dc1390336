#include "ads/rewarded_ads_counter.h"

#include <cmath>
#include <string>

#include "ads/ad_controller.h"
#include "platform/engine/game_object.h"

namespace zorv {

void RewardedAdsCounter::OnEnable() { StartSequence(CountDown()); }

Sequence RewardedAdsCounter::CountDown() {
  double left = seconds;
  while (left > 0) {
    if (counterText) counterText->text = std::to_string(static_cast<int>(std::ceil(left)));
    const double step = left < 1.0 ? left : 1.0;
    co_await WaitRealtime(step);
    left -= step;
  }
  gameObject().SetActive(false);
  if (auto ad = AdController::instance) ad->CheckWhichAdToShow();
}

}  // namespace zorv

/*
 * Hides the finished countdown, then has the controller choose which ad to show.
 */
#include "ads/rewarded_ads_counter.h"

#include "ads/ad_controller.h"
#include "platform/engine/game_object.h"

namespace zorv {

void RewardedAdsCounter::OnCountEnd() {
  gameObject().SetActive(false);
  if (auto ad = AdController::instance) ad->CheckWhichAdToShow();
}

}  // namespace zorv

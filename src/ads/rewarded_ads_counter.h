#pragma once
// The short countdown in front of a rewarded ad: the on-demand load has this long to complete.
// It counts in real time (the HUD pauses the game before asking), then hides itself and lets
// the controller choose the format.
#include "ads/ads_counter.h"

namespace zorv {

class RewardedAdsCounter : public RealtimeCountdown {
 public:
  RewardedAdsCounter() { seconds = 3.0; }

 private:
  void OnCountEnd() override;
};

}  // namespace zorv

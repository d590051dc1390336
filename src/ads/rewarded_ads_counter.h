#pragma once
// The short countdown in front of a rewarded ad: the on-demand load has this long to complete.
// It counts in real time (the HUD pauses the game before asking), then hides itself and lets
// the controller choose the format.
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/world/ui.h"

namespace zorv {

class RewardedAdsCounter : public Component {
 public:
  double seconds = 3.0;  // real time
  // The seconds left, whole; may be empty.
  Handle<Text> counterText;

 private:
  void OnEnable() override;
  Sequence CountDown();
};

}  // namespace zorv

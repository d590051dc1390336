#pragma once
// The in-app review hook on the ad controller's object: it requests no store review of its
// own, the request is a short real-time wait.
#include "ads/in_app_review_hook.h"
#include "platform/engine/component.h"

namespace zorv {

class InappReviewManager : public Component, public InAppReviewHook {
 public:
  static constexpr double kReviewWait = 0.1;  // real seconds

  void showRateMenu() override;
  Sequence requireRate();
};

}  // namespace zorv

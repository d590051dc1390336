#pragma once
// The ad controller as the screens see it. The mediation layer is not here yet: every
// operation is a no-op hook the real controller overrides, and screens skip the calls
// entirely while no controller exists.
#include <string>

#include "ads/policy/ad_types.h"
#include "analytics/generic_singleton_class.h"
#include "analytics/zorv_analysis_manager.h"
#include "platform/engine/failure.h"
#include "platform/engine/handle.h"

namespace zorv {

class AdController : public GenericSingletonClass<AdController> {
 public:
  using AdType = zorv::AdType;
  using BannerAdTypes = zorv::BannerAdTypes;
  using DeviceSetting = zorv::DeviceSetting;
  using RewardsMethod = zorv::RewardsMethod;

  std::string RewardConfirmationText;
  // The analytics manager the screens send their events through; may be empty.
  Handle<ZorvAnalysisManager> fbhandler;

  virtual void CheckMyInternet() {}
  virtual void RequestAppOpenAtStartOfGame() {}
  virtual void ShowAppOpenAdAtFirstTimeIfAvailable() {}
  virtual void ShowBannerAd() {}
  virtual void HideBannerAd() {}
  virtual void HideBannerAd(BannerAdTypes /*type*/) {}
  virtual void showNativeBannerAd() {}
  virtual void hideNativeBannerAd() {}
  virtual void ShowAd(AdType /*type*/) {}

  // Forwards a name-only event to the analytics manager; without one it logs and skips.
  void CustomFirebaseEvent(const std::string& text) {
    ZORV_GUARD(fbhandler);
    fbhandler->CustomEvent(text);
  }
};

}  // namespace zorv

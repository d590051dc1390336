#pragma once
// The ad controller as the screens see it. The mediation layer is not here yet: every
// operation is a no-op hook the real controller overrides, and screens skip the calls
// entirely while no controller exists.
#include <string>
#include <string_view>

#include "analytics/zorv_analysis_manager.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace zorv {

class AdController : public Component {
 public:
  enum class AdType { STATIC = 0, INTERSTITIAL = 1, REWARDED = 2, REWARDED_INTERSTITIAL = 3, OPEN_AD = 4 };
  enum class BannerAdTypes { BANNER = 0, ADAPTIVE = 1, NATIVE = 2 };

  // The one live controller; empty while there is none.
  static Handle<AdController> instance;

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

 private:
  void OnCreate() override;
  void OnDestroy() override;
};

[[nodiscard]] std::string_view AdTypeName(AdController::AdType type) noexcept;
[[nodiscard]] std::string_view BannerAdTypeName(AdController::BannerAdTypes type) noexcept;

}  // namespace zorv

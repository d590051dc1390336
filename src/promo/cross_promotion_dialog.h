#pragma once
// The full-screen promotion of one card. Non-rewarded it can be closed at once; rewarded it
// counts down six seconds of real time first, and closing it then grants the reward. A dialog
// closes once: a second close (the other close button, a double tap before the deferred
// destroy) does nothing.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/sequence.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/device_info.h"
#include "platform/world/ui.h"
#include "promo/cross_promo_creater.h"
#include "promo/panel_layout.h"

namespace zorv {

// Where the panel goes beside the native banner: in landscape-left it moves aside from a
// bottom-corner banner; everywhere else it is centred and the native banner is kept hidden.
struct CrossPromoPlacement {
  PanelPoint anchor;
  float offsetX = 0;
  bool hideNativeBanner = false;
  constexpr bool operator==(const CrossPromoPlacement&) const = default;
};
[[nodiscard]] CrossPromoPlacement PlaceCrossPromoDialog(ScreenOrientation orientation,
                                                        AdPosition nativeBanner) noexcept;

inline constexpr int kCrossPromoRewardSeconds = 5;  // counted down to 0, one real second each

class CrossPromotionDialog : public Component {
 public:
  Handle<Image> crossPromoBG;
  Handle<Image> img_BG;
  Handle<Image> img_Icon;
  Handle<Image> crossImage;  // the close button's cross
  Handle<Text> txt_Title;
  Handle<Text> txt_Discription;
  Handle<Text> closeText;
  Handle<Text> rewardedTimer;
  Handle<Button> btn_Get;
  Handle<Button> btn_Cross;
  Handle<Button> btn_cross_Menu;
  Handle<GameObject> giftIcon;
  Handle<PanelLayout> crossPromoObj;
  bool isRewarded = false;
  std::string bundleId;
  std::string appID;

  void SetCrossPromotion(const CrossPromoCard& crossPromo);
  Sequence StartRewarded();
  void GetGame();
  void CloseAd();
  void HideNativeBanner();
  [[nodiscard]] bool Closed() const noexcept { return closed_; }

 private:
  void OnDisable() override;
  void SetClosable(bool closable);
  bool closed_ = false;
};

}  // namespace zorv

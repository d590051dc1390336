#pragma once
// The cross-promotion manager: sits on the ad controller's object and opens the promotion
// dialog that stands in for a missing interstitial or rewarded ad. One dialog at a time; the
// cards are shown in strict rotation.
#include <cstdint>
#include <vector>

#include "ads/cross_promo_hook.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "promo/cross_promo_creater.h"

namespace zorv {

class GameObject;

inline constexpr const char* kCrossPromoCardsFolder = "Cross Promotions/Cards";
inline constexpr const char* kCrossPromoDialogTemplate = "Cross Promotions/Prefabs/ZorvCrossPromotions";

class CrossPromoManager : public Component, public CrossPromoHook {
 public:
  static Handle<CrossPromoManager> instance;
  // The card the next dialog shows; the card widgets advance it too.
  static std::int32_t seq_CrossPromo;

  std::vector<CrossPromoCard> crossPromos;
  Handle<GameObject> CPObbject;  // the open dialog
  Handle<GameObject> bannerAdObject;
  Handle<GameObject> nativeAdObject;
  [[nodiscard]] const Handle<GameObject>& BannerAdObject() const noexcept { return bannerAdObject; }
  [[nodiscard]] const Handle<GameObject>& NativeAdObject() const noexcept { return nativeAdObject; }

  // The ad controller's way in: whether a dialog opened.
  bool ShowCrossPromotion(bool isRewarded) override { return ShowCrossPromo(isRewarded); }
  [[nodiscard]] bool CrossPromotionOpen() const override { return static_cast<bool>(CPObbject); }
  bool ShowCrossPromo(bool isRewarded);
  void DestroyCrossPromotion();
  // Appends every card of the resources' card folder, in load order.
  void FetchCrossPromos();
  [[nodiscard]] const std::vector<CrossPromoCard>& GetCrossPromotions() const noexcept { return crossPromos; }

 private:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace zorv

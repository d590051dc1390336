#pragma once
// What the ad controller asks of the cross-promotion manager that sits beside it. The manager
// lives above the ad layer, so it implements this and the controller finds it on its object.
namespace zorv {

class CrossPromoHook {
 public:
  virtual ~CrossPromoHook() = default;
  // Opens a promotion dialog in place of an ad; false when none opened (no cards, one is
  // already open), so a rewarded request can still end without a reward.
  virtual bool ShowCrossPromotion(bool isRewarded) = 0;
  // A dialog is on screen: it counts as the one full-screen ad of the moment.
  [[nodiscard]] virtual bool CrossPromotionOpen() const { return false; }
};

}  // namespace zorv

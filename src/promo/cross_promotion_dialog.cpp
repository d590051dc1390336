/*
 * Fills a promotion dialog from a card, places it around the native banner and runs it until it is
 * closed. SetCrossPromotion must come first: it wires the buttons and, for a rewarded card, starts
 * the StartRewarded countdown, which locks and unlocks the close controls through SetClosable.
 * CloseAd removes the dialog and then tells the ad side what was closed, as a reward or as a
 * closed-ad event.
 */
#include "promo/cross_promotion_dialog.h"

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ads/ad_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/world/rect_transform.h"
#include "promo/cross_promo_manager.h"
#include "promo/store_page.h"

namespace zorv {
namespace {

template <class T>
void Show(const Handle<T>& widget, bool shown) {
  if (widget) widget->gameObject().SetActive(shown);
}
void Show(const Handle<GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}
void SetInteractable(const Handle<Button>& button, bool on) {
  if (button) button->interactable = on;
}
std::string SpriteName(const std::optional<PromoSprite>& sprite) { return sprite ? sprite->name : std::string(); }

}  // namespace

CrossPromoPlacement PlaceCrossPromoDialog(ScreenOrientation orientation, AdPosition nativeBanner) noexcept {
  if (orientation == ScreenOrientation::LandscapeLeft) {
    // The panel takes the edge opposite the banner: a bottom-left banner gives anchor x 1 and
    // offset -60, which is 60 pixels in from the right.
    if (nativeBanner == AdPosition::BottomLeft) return {{1, 0.5f}, -60, false};
    if (nativeBanner == AdPosition::BottomRight) return {{0, 0.5f}, 60, false};
  }
  return {{0.5f, 0.5f}, 0, true};
}

void CrossPromotionDialog::SetCrossPromotion(const CrossPromoCard& crossPromo) {
  ZORV_GUARD(crossPromo);
  Handle<AdController> ad = AdController::instance;
  const DeviceInfo* device = engine().services().Find<DeviceInfo>();
  const ScreenOrientation orientation = device ? device->Orientation() : ScreenProfile{}.orientation;
  // With no ad controller the banner counts as bottom-left, so landscape-left still puts the panel
  // on the right.
  const CrossPromoPlacement place =
      PlaceCrossPromoDialog(orientation, ad ? ad->nativebannerPosition : AdPosition::BottomLeft);
  if (place.hideNativeBanner) {
    if (ad && ad->IsNativeBannerAdAvailable()) ad->HideBannerAd(BannerAdTypes::NATIVE);
    AdListeners::nativeBannerShowMethod.Unsubscribe(*this);  // once, however often it is configured
    AdListeners::nativeBannerShowMethod.Subscribe(*this, [this] { HideNativeBanner(); });
  }
  if (crossPromoObj) {
    crossPromoObj->AnchorAt(place.anchor, place.offsetX);
    // A card drawn on screen sits at the same place (its y runs downwards).
    if (auto* rect = crossPromoObj->gameObject().GetComponent<RectTransform>()) {
      rect->anchorMin = rect->anchorMax = rect->pivot = Vec2{place.anchor.x, 1 - place.anchor.y};
      rect->anchoredPosition = Vec2{place.offsetX, 0};
    }
    crossPromoObj->gameObject().SetActive(true);
  }
  AdConstants::IsAdWasShowing = true;

  if (crossPromoBG)
    crossPromoBG->sprite = SpriteName(crossPromo->sprite_BG ? crossPromo->sprite_BG : crossPromo->sprite_Promo);
  if (img_Icon) img_Icon->sprite = SpriteName(crossPromo->sprite_Icon);
  if (img_BG) img_BG->sprite = SpriteName(crossPromo->sprite_Promo);
  if (txt_Title) txt_Title->text = crossPromo->game_Title;
  if (txt_Discription) txt_Discription->text = crossPromo->game_Discription;
  bundleId = crossPromo->bundle_Id;
  appID = crossPromo->ios_GameID;
  // Copied because the card is shared and ShowCrossPromo rewrites its flag; CloseAd decides by the
  // dialog's own value.
  isRewarded = crossPromo->isRewarded;

  if (btn_Get) {
    // Cleared first, so configuring the dialog again leaves one handler on the button, not two.
    btn_Get->onClick.Clear();
    btn_Get->onClick.Add("GetGame", [this] { GetGame(); });
  }
  if (btn_Cross) {
    btn_Cross->onClick.Clear();
    btn_Cross->onClick.Add("CloseAd", [this] { CloseAd(); });
  }

  if (isRewarded) {
    StartSequence(StartRewarded());
  } else {
    Show(rewardedTimer, false);
    Show(giftIcon, false);
    SetInteractable(btn_cross_Menu, true);
    SetInteractable(btn_Cross, true);
    Show(btn_Cross, true);
    Show(closeText, true);
  }
}

void CrossPromotionDialog::SetClosable(bool closable) {
  Show(rewardedTimer, !closable);
  Show(giftIcon, !closable);
  Show(closeText, closable);
  // Shown on unlocking but not hidden on locking: during the countdown the button can stay in
  // view, its cross dimmed to half alpha and its clicks off.
  if (closable) Show(btn_Cross, true);
  SetInteractable(btn_cross_Menu, closable);
  SetInteractable(btn_Cross, closable);
  if (crossImage) crossImage->color.a = closable ? 1.0f : 0.5f;
}

Sequence CrossPromotionDialog::StartRewarded() {
  SetClosable(false);
  // Counts 5, 4, 3, 2, 1, 0 with a one-second wait after each, so closing unlocks after six
  // seconds, not five.
  for (int n = kCrossPromoRewardSeconds; n >= 0; --n) {
    if (rewardedTimer) rewardedTimer->text = "REWARD IN " + std::to_string(n) + "s";
    co_await WaitRealtime(1.0);
  }
  SetClosable(true);
}

void CrossPromotionDialog::GetGame() { OpenStorePage(engine(), bundleId); }

void CrossPromotionDialog::CloseAd() {
  if (closed_) return;
  closed_ = true;
  if (auto manager = CrossPromoManager::instance) manager->DestroyCrossPromotion();
  // Not the manager's dialog (or no manager): it still goes.
  if (!gameObject().DestroyRequested()) engine().Destroy(gameObject());
  auto ad = AdController::instance;
  if (!ad) return;
  // Checked before the ad type, so a rewarded dialog pays whatever cur_AdType holds. Without a
  // controller the method has already returned and nothing is reported; a type other than STATIC
  // or INTERSTITIAL reports nothing either.
  if (isRewarded) {
    AdController::GaveReward();
  } else if (ad->cur_AdType == AdType::STATIC) {
    AdListeners::StaticAdClosed();
  } else if (ad->cur_AdType == AdType::INTERSTITIAL) {
    AdListeners::VideoAdClosed();
  }
}

void CrossPromotionDialog::HideNativeBanner() {
  if (auto ad = AdController::instance) ad->HideBannerAd(BannerAdTypes::NATIVE);
}

// The subscribed callback captures this dialog, so the subscription must not outlast it.
void CrossPromotionDialog::OnDisable() { AdListeners::nativeBannerShowMethod.Unsubscribe(*this); }

}  // namespace zorv

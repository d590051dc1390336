/*
 * Drives the ad controller by hand and shows the log on screen. The buttons look up the controller
 * on each press: requests go through LoadAd, banners have direct calls, and the full-screen
 * formats are shown by setting the shared game state and letting the controller react. The log
 * mirror runs only between enabling and disabling.
 */
#include "ads/testing_ads.h"

#include <string>

#include "ad_policy/ad_constants.h"
#include "ads/ad_controller.h"
#include "device/connection_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

using ZorvInternetAvailability::ConnectionResult;

// ChangeState takes no argument, so the shared state has to be written before the call. The state
// stays set afterwards.
void SetState(AdController& ad, AdConstants::States state) {
  AdConstants::currentState = state;
  ad.ChangeState();
}

}  // namespace

void TestingAds::OnEnable() {
  // The widget's laid-out box (zero without a widget or a layout of its own).
  if (debugText)
    if (const auto* layout = debugText->gameObject().GetComponent<RectTransform>()) {
      const Rect box = layout->CanvasRect();
      textSize = Vec2{box.width, box.height};
    }
  // The listener holds a handle and not the bare pointer, so a message that arrives after the
  // panel is gone is dropped.
  Handle<TestingAds> self = HandleAs<TestingAds>();
  logListener_ = log().AddListener([self](LogLevel, std::string_view text) {
    if (self) self->Mirror(text);
  });
}

void TestingAds::OnDisable() {
  // The id is reset afterwards, so a second disable does not try to remove a listener that has
  // already been taken off.
  if (logListener_ != 0) log().RemoveListener(logListener_);
  logListener_ = 0;
}

// Replaces the widget's text instead of adding to it, so only the latest message shows, under the
// rule. Avoid logging from here, as the message could come straight back through the listener.
void TestingAds::Mirror(std::string_view message) {
  if (!debugText) return;
  std::string text(kMirrorRule);
  text += message;
  debugText->text = std::move(text);
}

void TestingAds::ShowBanner() {
  if (auto ad = AdController::instance) ad->ShowBannerAd();
}
void TestingAds::HideBanner() {
  if (auto ad = AdController::instance) ad->HideBannerAd();
}
void TestingAds::DestroyBanner() {
  if (auto ad = AdController::instance) ad->DestroyBannerAd(BannerAdTypes::BANNER);
}
void TestingAds::ShowAdaptiveBanner() {
  if (auto ad = AdController::instance) ad->ShowAdaptiveBannerAd();
}
void TestingAds::HideAdaptiveBanner() {
  if (auto ad = AdController::instance) ad->HideAdaptiveBannerAd();
}
void TestingAds::DestroyAdaptiveBanner() {
  if (auto ad = AdController::instance) ad->DestroyBannerAd(BannerAdTypes::ADAPTIVE);
}
void TestingAds::ShowNativeBanner() {
  if (auto ad = AdController::instance) ad->showNativeBannerAd();
}
void TestingAds::HideNativeBanner() {
  if (auto ad = AdController::instance) ad->hideNativeBannerAd();
}
void TestingAds::DestroyNativeBanner() {
  if (auto ad = AdController::instance) ad->DestroyBannerAd(BannerAdTypes::NATIVE);
}

void TestingAds::RequestStaticAd() {
  if (auto ad = AdController::instance) ad->LoadAd(AdType::STATIC);
}
void TestingAds::RequestInterstitilAd() {
  if (auto ad = AdController::instance) ad->LoadAd(AdType::INTERSTITIAL);
}
void TestingAds::RequestRewardedAd() {
  // Unlike the other requests, this one is skipped when a rewarded ad is already available.
  if (auto ad = AdController::instance; ad && !ad->IsRewardedAdAvailable()) ad->LoadAd(AdType::REWARDED);
}
void TestingAds::RequestRewardedInterstitialAd() {
  if (auto ad = AdController::instance) ad->LoadAd(AdType::REWARDED_INTERSTITIAL);
}

// The show buttons name a game state and not a format: pause stands for the static ad here, and
// game over for the interstitial below.
void TestingAds::ShowStaticAd() {
  if (auto ad = AdController::instance) SetState(*ad, AdConstants::States::OnPause);
}
void TestingAds::ShowInterstitilAd() {
  if (auto ad = AdController::instance) SetState(*ad, AdConstants::States::OnGameOver);
}
void TestingAds::ShowRewardedAd() {
  if (auto ad = AdController::instance) SetState(*ad, AdConstants::States::OnRewarded);
}
void TestingAds::ShowRewardedInterstitialAd() {
  if (auto ad = AdController::instance) SetState(*ad, AdConstants::States::OnRewardedInterstitial);
}

void TestingAds::CheckInternet() {
  if (!AdController::instance) return;
  // The panel may be gone by the time the verdict comes.
  Handle<TestingAds> self = HandleAs<TestingAds>();
  ZorvInternetAvailability::Network::IsAvailable([self](ConnectionResult result) {
    if (self) self->InternetCallback(result);
  });
}

// Every result other than Working is logged as not available. The line also reaches the text
// widget while the panel is listening.
void TestingAds::InternetCallback(ConnectionResult connectionResult) {
  log().Info(connectionResult == ConnectionResult::Working ? "========== Internet Available =========="
                                                           : "========== Internet Not Available ==========");
}

}  // namespace zorv

// Showing: which format a screen's request becomes, the countdown before an interstitial, and
// the cross-promotion fallback when no paid ad is there.
#include <string>

#include "ads/ad_controller.h"
#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace zorv {

// ---- one full-screen ad at a time ------------------------------------------------------

const char* AdController::BusyReason() const {
  // The tests run in order and the first match names the reason, so an ad on screen during a
  // pending rewarded request reports "ad on screen". Null means the screen is free, which is what
  // FullScreenBusy and SkipWhileBusy test for.
  if (onScreen_) return "ad on screen";
  if (rewardOutcomePending_) return "rewarded request";
  if (AdsCounterPanel && AdsCounterPanel->ActiveInHierarchy()) return "countdown";  // an interstitial is on its way
  if (crossPromoManager && crossPromoManager->CrossPromotionOpen()) return "promotion";
  return nullptr;
}

bool AdController::FullScreenBusy() const { return BusyReason() != nullptr; }

// Records which format holds the screen and sets focusReturnOwed_, which MarkAdWasShowingOnClose
// reads later. OffScreen leaves that flag alone, so it outlives the ad's time on screen.
void AdController::PutOnScreen(AdType type) {
  onScreen_ = type;
  focusReturnOwed_ = true;
}

void AdController::OffScreen(AdType type) {
  // Only the format that holds the screen can release it: a late STATIC close while INTERSTITIAL
  // is showing changes nothing.
  if (onScreen_ != type) return;
  onScreen_.reset();
}

void AdController::MarkAdWasShowingOnClose() {
  if (focusReturnOwed_) AdConstants::IsAdWasShowing = true;
}

// True means the request was dropped, with a log line and a "skip" event; it is not queued, so the
// caller must simply return. False has no side effects.
bool AdController::SkipWhileBusy(AdType type) {
  const char* reason = BusyReason();
  if (reason == nullptr) return false;
  const std::string format(AdTypeName(type));
  log().Info("------ " + format + " SKIPPED: ANOTHER FULL-SCREEN AD IS UNDER WAY (" + reason + ") -------");
  engine().events().Emit("skip", {{"format", format}, {"reason", std::string(reason)}});
  return true;
}

// ---- the screens' requests ---------------------------------------------------------------

void AdController::ShowAd(AdType type) {
  // These two values gate the static, interstitial and open-ad cases. The rewarded cases ignore
  // them here and go ahead only if BeginRewardRequest returns true.
  const bool adsOn = AdConstants::shouldDisplayAds();
  const bool online = AdConstants::GetInternetStatus();
  switch (type) {
    case AdType::STATIC:
      // The busy test comes before the choice of format, so neither a paid ad nor the
      // cross-promotion fallback opens over something already under way.
      if (SkipWhileBusy(type)) return;
      if (adsOn && canShowAds && online && AdConstants::showStaticAd) ShowStaticAd(false);
      else ShowCrossPromo(false);
      return;
    case AdType::INTERSTITIAL:
      if (SkipWhileBusy(type)) return;
      // Three outcomes: all conditions hold and the interstitial is tried; the format is enabled
      // but ads are off or the device is offline, and cross-promotion is tried; or the format is
      // disabled and the request starts again as STATIC.
      if (adsOn && canShowAds && online && AdConstants::showInterstitialAd) ShowInterstitialAd(false);
      else if (AdConstants::showInterstitialAd) ShowCrossPromo(false);
      else ShowAd(AdType::STATIC);  // a device without interstitials gets static ones
      return;
    case AdType::REWARDED:
      if (BeginRewardRequest(type)) ShowRewardedAdRequest();
      return;
    case AdType::REWARDED_INTERSTITIAL:
      if (BeginRewardRequest(type)) ShowRewardedAdWithOrWithoutConfirmatation(true);
      return;
    case AdType::OPEN_AD:
      if (SkipWhileBusy(type)) return;
      // Unlike the static and interstitial cases, a failed condition here ends the request with no
      // cross-promotion.
      if (canShowAds && adsOn && online && !isOpenAdBeingRequested && AdConstants::showAppOpenAd) ShowAdIfAvailable();
      return;
  }
}

void AdController::ChangeState() {
  using States = AdConstants::States;
  // Acts on the state already stored in currentState, so that must be set before this call.
  switch (AdConstants::currentState) {
    case States::OnGameOver:
      ShowAd(AdType::INTERSTITIAL);
      break;
    case States::OnPlaying:
    case States::OnMainMenu:
    case States::OnHalfSummaryMenu:
      ShowAd(AdType::STATIC);
      break;
    case States::OnBecomeActive:
      if (showAdsOnBecomeActive) ShowAd(AdType::STATIC);
      break;
    case States::OnPause:
      // Alternates from the first pause: static, interstitial, static...
      ShowAd(staticAdCount % 2 != 0 ? AdType::STATIC : AdType::INTERSTITIAL);
      // The count advances even when ShowAd skipped the request, so the alternation follows pauses
      // and not ads shown. An odd count picks static, an even one interstitial.
      ++staticAdCount;
      break;
    case States::OnRewarded:
      ShowAd(AdType::REWARDED);
      break;
    case States::OnRewardedInterstitial:
      ShowAd(AdType::REWARDED_INTERSTITIAL);
      break;
    case States::OnMoreGames:
    case States::Default:
      break;
  }
}

void AdController::ShowStaticAd(bool /*isShowLoading*/) {
  // OnAdLoadingComplete reads this to know which format to retry, so it is set even when no ad is
  // loaded yet.
  cur_AdType = AdType::STATIC;
  // A loaded ad is not shown here: the format is noted, the countdown starts, and
  // ShowAdAfterTheCounter does the showing.
  if (staticAd && staticAd->IsLoaded()) {
    adtypeToShow = "Static";
    EnableCounterBeforeAd();
    return;
  }
  if (showLogs) log().Info("------ STATIC AD IS NOT READY YET -------");
  ShowCrossPromo(false);
  RequestAndLoadStaticlAd();
}

void AdController::ShowInterstitialAd(bool /*isShowLoading*/) {
  cur_AdType = AdType::INTERSTITIAL;
  if (interstitialAd && interstitialAd->IsLoaded()) {
    // ShowAdAfterTheCounter compares this exact spelling. Changing it in one place only would let
    // the countdown end with nothing shown.
    adtypeToShow = "Interstial";
    EnableCounterBeforeAd();
    return;
  }
  ShowCrossPromo(false);
  RequestAndLoadInterstitialAd();
  if (showLogs) log().Info("------ INTERSTITIAL AD IS NOT READY YET -------");
}

void AdController::ShowStatic() {
  // Without a static ad object this does nothing, not even cross-promotion. An object that exists
  // but isn't loaded still reaches the fallback in ShowStaticAd.
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() && staticAd) ShowStaticAd(false);
}

void AdController::ShowInterstitial() {
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() && interstitialAd) ShowInterstitialAd(false);
}

void AdController::EnableCounterBeforeAd() {
  ZORV_GUARD(AdsCounterPanel);
  // Both formats share this panel, and while it is active BusyReason reports "countdown", which
  // holds off other requests made through ShowAd.
  AdsCounterPanel->SetActive(true);
}

// Tests onScreen_ alone and not FullScreenBusy, because a countdown panel that is still active
// would count as busy and make the ad block itself.
void AdController::ShowAdAfterTheCounter() {
  // Something else reached the screen during the countdown: this one waits for next time.
  if (onScreen_) {
    (void)SkipWhileBusy(adtypeToShow == "Static" ? AdType::STATIC : AdType::INTERSTITIAL);
    return;
  }
  if (adtypeToShow == "Interstial") ShowInterstitialAfterCounter();
  else if (adtypeToShow == "Static") ShowStaticAdAfterCounter();
}

// The countdown lasts a few seconds: the ad found loaded at its start may have been shown,
// replaced or dropped since. Only a present, loaded ad is shown; otherwise the player gets the
// fallback and the format is asked for again.
void AdController::FallBackFromCounter(AdType type) {
  log().Info(type == AdType::STATIC ? "------ STATIC AD IS NOT READY YET -------"
                                    : "------ INTERSTITIAL AD IS NOT READY YET -------");
  if (type == AdType::STATIC) RequestAndLoadStaticlAd();
  else RequestAndLoadInterstitialAd();
  ShowCrossPromo(false);
}

void AdController::ShowInterstitialAfterCounter() {
  if (!interstitialAd || !interstitialAd->IsLoaded()) {
    FallBackFromCounter(AdType::INTERSTITIAL);
    return;
  }
  isInterstitialAdBeingRequested = false;
  AdConstants::IsAdWasShowing = true;
  // The screen is claimed before Show, so code that runs during that call already sees it as
  // taken.
  PutOnScreen(AdType::INTERSTITIAL);
  interstitialAd->Show();
}

void AdController::ShowStaticAdAfterCounter() {
  if (!staticAd || !staticAd->IsLoaded()) {
    FallBackFromCounter(AdType::STATIC);
    return;
  }
  isStaticAdBeingRequested = false;
  AdConstants::IsAdWasShowing = true;
  PutOnScreen(AdType::STATIC);
  staticAd->Show();
}

bool AdController::CanShowCrossPromotions() const {
  return showCrossPromotions && crossPromoManager && AdConstants::GetInternetStatus();
}

bool AdController::ShowCrossPromo(bool isRewarded) {
  // False here means no promotion was attempted; otherwise the result is the manager's own answer.
  if (!(AdConstants::GetInternetStatus() || isRewarded) || !CanShowCrossPromotions()) return false;
  return crossPromoManager->ShowCrossPromotion(isRewarded);
}

void AdController::ShowAdsLoadingUI() {
  // A missing template is logged by the engine.
  (void)engine().Instantiate("AdsLoadingUI", &gameObject());
}

void AdController::OnAdLoadingComplete() {
  // Goes back through the normal show path, so a loaded ad still gets its countdown. Formats other
  // than these two are ignored.
  if (cur_AdType == AdType::INTERSTITIAL) {
    if (showLogs) log().Info("------ Loading Complete For INTERSTITIAL AD -------");
    ShowInterstitialAd(false);
  } else if (cur_AdType == AdType::STATIC) {
    if (showLogs) log().Info("------ Loading Complete For STATIC AD -------");
    ShowStaticAd(false);
  }
}

void AdController::PromptRateMenu(bool /*ratePopUp*/) {
  if (!AdConstants::shouldDisplayRateMenu()) return;
  // The native banner goes only once the rate menu is known to be due; an early return leaves it
  // in place.
  DestroyBannerAd(BannerAdTypes::NATIVE);
  AdListeners::PromptRateMenu();
}

}  // namespace zorv

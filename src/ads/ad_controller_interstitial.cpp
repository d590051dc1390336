// The two interstitial formats, static and interstitial: loading, every callback the SDK
// raises for them, the countdown before a show, the show and the cross-promotion fallback, and
// the pending-load list that keeps their loads apart from the rewarded formats' loads.
//
// Callbacks reach these handlers only through OnMain, on the main thread and in arrival order.
// Each object's callbacks carry the number its request gave it, so a callback still queued
// when the object was replaced (a reload on close, a new request) is dropped rather than
// applied to its successor.
#include <algorithm>
#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ads/ad_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/process_statics.h"

namespace zorv {

std::string AdController::adtypeToShow = "Interstial";

namespace {
const bool kAdtypeToShowReset = ProcessStatics::Register([] { AdController::adtypeToShow = "Interstial"; },
                                                         [] { return "adtypeToShow " + AdController::adtypeToShow; });

bool Parked(const std::vector<AdType>& list, AdType type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

void Park(std::vector<AdType>& list, AdType type) {
  if (!Parked(list, type)) list.push_back(type);
}

// True when the format was there.
bool Unpark(std::vector<AdType>& list, AdType type) {
  auto it = std::find(list.begin(), list.end(), type);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// A load of one family waits while the other family is loading: parked, it answers false.
bool Admit(std::vector<AdType>& list, AdType type, bool otherFamilyLoading) {
  if (otherFamilyLoading) {
    Park(list, type);
    return false;
  }
  Unpark(list, type);
  return true;
}

// The completion rule of the interstitial family once the first ads flow is over.
void InterstitialFamilyDone(AdController& c, bool otherInFlight) {
  if (!otherInFlight) c.DropParkedRewardedFamily();
}

}  // namespace

// ---- the pending-load list (once the first ads flow is over) ---------------------------

bool AdController::AdmitInterstitialFamily(AdType type) {
  return Admit(methodstobeloaded, type, isRewardedAdBeingRequested || isRewardedInterstitialAdBeingRequested);
}

bool AdController::AdmitRewardedFamily(AdType type) {
  return Admit(methodstobeloaded, type, isStaticAdBeingRequested || isInterstitialAdBeingRequested);
}

void AdController::LoadParkedInterstitialFamily() {
  // Each entry leaves the list before its request, which may park it again.
  if (Unpark(methodstobeloaded, AdType::STATIC)) RequestAndLoadStaticlAd();
  if (Unpark(methodstobeloaded, AdType::INTERSTITIAL)) RequestAndLoadInterstitialAd();
}

void AdController::DropParkedRewardedFamily() {
  Unpark(methodstobeloaded, AdType::REWARDED);
  Unpark(methodstobeloaded, AdType::REWARDED_INTERSTITIAL);
}

// ---- loading ----------------------------------------------------------------------

void AdController::AttachInterstitialCallbacks(InterstitialAd& ad, AdType type, std::uint64_t serial) {
  const bool isStatic = type == AdType::STATIC;
  using Handler = void (AdController::*)();
  const Handler loaded =
      isStatic ? &AdController::Callback_StaticAdLoaded : &AdController::Callback_InterstitialAdLoaded;
  const Handler failed =
      isStatic ? &AdController::Callback_StaticAdLoadFailed : &AdController::Callback_InterstitialAdLoadFailed;
  const Handler showing =
      isStatic ? &AdController::Callback_StaticAdShowing : &AdController::Callback_InterstitialAdShowing;
  const Handler showFailed =
      isStatic ? &AdController::Callback_StaticAdShowingFailed : &AdController::Callback_InterstitialAdShowingFailed;
  const Handler closed =
      isStatic ? &AdController::Callback_StaticAdClosed : &AdController::Callback_InterstitialAdClosed;

  ad.OnLoaded(OnMain([type, serial, loaded](AdController& c) {
    if (c.IsCurrent(type, serial)) (c.*loaded)();
  }));
  ad.OnFailedToLoad(OnMainWith<AdError>([type, serial, failed](AdController& c, const AdError&) {
    if (c.IsCurrent(type, serial)) (c.*failed)();
  }));
  ad.OnOpening(OnMain([type, serial, showing](AdController& c) {
    if (c.IsCurrent(type, serial)) (c.*showing)();
  }));
  ad.OnFailedToShow(OnMainWith<AdError>([type, serial, showFailed](AdController& c, const AdError&) {
    if (c.IsCurrent(type, serial)) (c.*showFailed)();
  }));
  ad.OnClosed(OnMain([type, serial, closed](AdController& c) {
    if (c.TakeClosed(type, serial)) (c.*closed)();
  }));
  if (sendAdPaidEvents) {
    ad.OnPaid(OnMainWith<PaidImpression>([isStatic](AdController& c, const PaidImpression& paid) {
      if (isStatic)
        c.Callback_StaticAdPaidEvent(paid);
      else
        c.Callback_InterstitialAdPaidEvent(paid);
    }));
  }
}

void AdController::RequestAndLoadStaticlAd() {
  if (ANDROID_Static.empty() || !AdConstants::shouldDisplayAds() || !AdConstants::GetInternetStatus() ||
      !AdConstants::showStaticAd) {
    isStaticAdBeingRequested = false;
    if (!isFirstAdsFlowdone) RequestAndLoadInterstitialAd();
    return;
  }
  if (isStaticAdBeingRequested) return;
  if (isFirstAdsFlowdone && !AdmitInterstitialFamily(AdType::STATIC)) return;
  AdsSdk* sdk = Sdk();
  if (sdk == nullptr) return;  // logged by Sdk()
  if (showLogs) log().Info("------ REQUESTING STATIC AD -------");
  staticAd.reset();
  staticAd = sdk->CreateInterstitial(ANDROID_Static);
  ZORV_GUARD(staticAd);
  AttachInterstitialCallbacks(*staticAd, AdType::STATIC, NewSerial(AdType::STATIC));
  isStaticAdBeingRequested = true;
  staticAd->Load(AdRequest{});
}

void AdController::RequestAndLoadInterstitialAd() {
  if (ANDROID_Interstitial.empty() || !AdConstants::shouldDisplayAds() || !AdConstants::GetInternetStatus() ||
      isInterstitialAdBeingRequested || !AdConstants::showInterstitialAd)
    return;
  if (isFirstAdsFlowdone && !AdmitInterstitialFamily(AdType::INTERSTITIAL)) return;
  AdsSdk* sdk = Sdk();
  if (sdk == nullptr) return;
  if (showLogs) log().Info("------ REQUESTING INTERSITIAL AD -------");
  interstitialAd.reset();
  interstitialAd = sdk->CreateInterstitial(ANDROID_Interstitial);
  ZORV_GUARD(interstitialAd);
  AttachInterstitialCallbacks(*interstitialAd, AdType::INTERSTITIAL, NewSerial(AdType::INTERSTITIAL));
  isInterstitialAdBeingRequested = true;
  interstitialAd->Load(AdRequest{});
}

void AdController::DestroyStaticAd() {
  if (staticAd) staticAd->Destroy();
  staticAd.reset();
  // Its load ends with it; a callback still queued for it is dropped.
  isStaticAdBeingRequested = false;
  NewSerial(AdType::STATIC);
}

void AdController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
  isInterstitialAdBeingRequested = false;
  NewSerial(AdType::INTERSTITIAL);
}

// ---- callbacks ------------------------------------------------------------------------

void AdController::Callback_StaticAdLoaded() {
  log().Info("------ STATIC AD LOADED -------");
  isStaticAdBeingRequested = false;
  AdListeners::StaticAdLoaded();
  if (!isFirstAdsFlowdone)
    RequestAndLoadInterstitialAd();
  else
    InterstitialFamilyDone(*this, isInterstitialAdBeingRequested);
}

void AdController::Callback_StaticAdLoadFailed() {
  log().Info("(------  LOAD FAILED STATIC AD ------");
  staticAd.reset();
  isStaticAdBeingRequested = false;
  AdListeners::StaticAdLoadFailed();
  if (!isFirstAdsFlowdone)
    RequestAndLoadInterstitialAd();
  else
    InterstitialFamilyDone(*this, isInterstitialAdBeingRequested);
}

void AdController::Callback_StaticAdShowing() {
  log().Info("(------ SHOWING STATIC AD ------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("STATIC");
  isStaticAdBeingRequested = false;
  AdListeners::StaticAdShowing();
}

void AdController::Callback_StaticAdShowingFailed() {
  log().Info("(------ SHOWING FAILED STATIC AD ------");
  OffScreen(AdType::STATIC);
  isStaticAdBeingRequested = false;
  AdListeners::StaticAdShowingFailed();
}

void AdController::Callback_StaticAdClosed() {
  log().Info("(------ CLOSED STATIC AD ------");
  isStaticAdBeingRequested = false;
  OffScreen(AdType::STATIC);
  MarkAdWasShowingOnClose();
  RequestAndLoadStaticlAd();
  AdListeners::StaticAdClosed();
}

void AdController::Callback_StaticAdPaidEvent(const PaidImpression& paid) {
  log().Info("(------ PAID EVENT STATIC AD ------");
  ReportPaid("STATIC", paid);
}

void AdController::Callback_InterstitialAdLoaded() {
  log().Info("(------ INTERSTITIAL AD LOADED ------");
  isInterstitialAdBeingRequested = false;
  AdListeners::VideoAdLoaded();
  if (isFirstAdsFlowdone) InterstitialFamilyDone(*this, isStaticAdBeingRequested);
}

void AdController::Callback_InterstitialAdLoadFailed() {
  log().Info("(------ LOAD FAILED INTERSTITIAL AD ------");
  interstitialAd.reset();
  isInterstitialAdBeingRequested = false;
  AdListeners::VideoAdLoadFailed();
  if (isFirstAdsFlowdone) InterstitialFamilyDone(*this, isStaticAdBeingRequested);
}

void AdController::Callback_InterstitialAdShowing() {
  log().Info("(------ SHOWING INTERSTITIAL AD ------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("INTERSTITIAL");
  isInterstitialAdBeingRequested = false;
  AdListeners::VideoAdShowing();
}

void AdController::Callback_InterstitialAdShowingFailed() {
  log().Info("(------ SHOWING FAILED INTERSTITIAL AD ------");
  OffScreen(AdType::INTERSTITIAL);
  isInterstitialAdBeingRequested = false;
  AdListeners::VideoAdShowingFailed();
}

void AdController::Callback_InterstitialAdClosed() {
  log().Info("(------ CLOSED INTERSTITIAL AD ------");
  isInterstitialAdBeingRequested = false;
  OffScreen(AdType::INTERSTITIAL);
  MarkAdWasShowingOnClose();
  AdListeners::VideoAdClosed();
  RequestAndLoadInterstitialAd();
}

void AdController::Callback_InterstitialAdPaidEvent(const PaidImpression& paid) {
  log().Info("(------ PAID EVENT INTERSTITIAL AD ------");
  ReportPaid("INTERSTITIAL", paid);
}

// ---- showing: the countdown and the fallback -------------------------------------------

void AdController::ShowStaticAd(bool /*isShowLoading*/) {
  cur_AdType = AdType::STATIC;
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
    adtypeToShow = "Interstial";
    EnableCounterBeforeAd();
    return;
  }
  ShowCrossPromo(false);
  RequestAndLoadInterstitialAd();
  if (showLogs) log().Info("------ INTERSTITIAL AD IS NOT READY YET -------");
}

void AdController::ShowStatic() {
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() && staticAd) ShowStaticAd(false);
}

void AdController::ShowInterstitial() {
  if (AdConstants::shouldDisplayAds() && AdConstants::GetInternetStatus() && interstitialAd) ShowInterstitialAd(false);
}

void AdController::EnableCounterBeforeAd() {
  ZORV_GUARD(AdsCounterPanel);
  AdsCounterPanel->SetActive(true);
}

void AdController::ShowAdAfterTheCounter() {
  // Something else reached the screen during the countdown: this one waits for next time.
  if (onScreen_) {
    (void)SkipWhileBusy(adtypeToShow == "Static" ? AdType::STATIC : AdType::INTERSTITIAL);
    return;
  }
  if (adtypeToShow == "Interstial")
    ShowInterstitialAfterCounter();
  else if (adtypeToShow == "Static")
    ShowStaticAdAfterCounter();
}

// The countdown lasts a few seconds: the ad found loaded at its start may have been shown,
// replaced or dropped since. Only a present, loaded ad is shown; otherwise the player gets the
// fallback and the format is asked for again.
void AdController::FallBackFromCounter(AdType type) {
  log().Info(type == AdType::STATIC ? "------ STATIC AD IS NOT READY YET -------"
                                    : "------ INTERSTITIAL AD IS NOT READY YET -------");
  if (type == AdType::STATIC)
    RequestAndLoadStaticlAd();
  else
    RequestAndLoadInterstitialAd();
  ShowCrossPromo(false);
}

void AdController::ShowInterstitialAfterCounter() {
  if (!interstitialAd || !interstitialAd->IsLoaded()) {
    FallBackFromCounter(AdType::INTERSTITIAL);
    return;
  }
  isInterstitialAdBeingRequested = false;
  AdConstants::IsAdWasShowing = true;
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

void AdController::ShowAdsLoadingUI() {
  // A missing template is logged by the engine.
  (void)engine().Instantiate("AdsLoadingUI", &gameObject());
}

void AdController::OnAdLoadingComplete() {
  if (cur_AdType == AdType::INTERSTITIAL) {
    if (showLogs) log().Info("------ Loading Complete For INTERSTITIAL AD -------");
    ShowInterstitialAd(false);
  } else if (cur_AdType == AdType::STATIC) {
    if (showLogs) log().Info("------ Loading Complete For STATIC AD -------");
    ShowStaticAd(false);
  }
}

}  // namespace zorv

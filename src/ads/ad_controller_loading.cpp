// Loading the four full-screen formats and every callback the SDK raises for them.
//
// Callbacks reach these handlers only through OnMain, on the main thread and in arrival order.
// Each object's callbacks carry the number its request gave it, so a callback still queued
// when the object was replaced (a reload on close, a new request) is dropped rather than
// applied to its successor.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ads/ad_controller.h"
#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "platform/engine/log.h"
#include "platform/engine/process_statics.h"

namespace zorv {

// Requests the static, interstitial, rewarded and rewarded-interstitial ads and turns what the SDK
// raises into state changes, listener calls and follow-up loads. A request takes a new serial,
// raises the format's in-flight flag and starts the load; the loaded or failed handler lowers the
// flag. Until isFirstAdsFlowdone is set, a finished or skipped rewarded load leads to the static
// one, and that to the interstitial. Afterwards the Admit calls gate requests, and parked formats
// are loaded or dropped once a family has nothing in flight. Closing a rewarded format leads to a
// queued reward decision instead of a reload.
std::string AdController::adtypeToShow = "Interstial";

namespace {
// The literal in the reset must stay equal to the initialiser above, or a reset would leave a
// different state from a fresh start.
const bool kAdtypeToShowReset = ProcessStatics::Register([] { AdController::adtypeToShow = "Interstial"; },
                                                        [] { return "adtypeToShow " + AdController::adtypeToShow; });

// A rewarded-interstitial load's outcome on its way to the main thread.
struct LoadOutcome {
  // Moved out by the handler that accepts the load. If the request is stale it stays here and is
  // freed with the last reference to the box.
  std::unique_ptr<RewardedInterstitialAd> ad;
  std::optional<AdError> error;
};

}  // namespace

// ---- object bookkeeping ---------------------------------------------------------

AdController::AdSlot& AdController::Slot(AdType type) noexcept {
  // Whatever is not one of the three named types lands in the rewarded-interstitial slot, so a new
  // AdType needs its own case or it would share that slot's serial.
  switch (type) {
    case AdType::STATIC: return staticSlot_;
    case AdType::INTERSTITIAL: return interstitialSlot_;
    case AdType::REWARDED: return rewardedSlot_;
    default: return rewardedInterstitialSlot_;
  }
}

// The counter is shared by the formats, so a number is not reused between them. Storing a new one
// is what makes callbacks carrying the previous number stale, and it also arms the slot for one
// more close.
std::uint64_t AdController::NewSerial(AdType type) noexcept {
  AdSlot& slot = Slot(type);
  slot.serial = ++serials_;
  slot.closed = false;
  return slot.serial;
}

// Accepts one close per serial. With serial 7 in the slot, the first close carrying 7 returns
// true, a repeated 7 returns false because closed is set, and a late 6 returns false because the
// number differs.
bool AdController::TakeClosed(AdType type, std::uint64_t serial) noexcept {
  AdSlot& slot = Slot(type);
  if (slot.serial != serial || slot.closed) return false;
  slot.closed = true;
  return true;
}

// Prefers the controller's own handler over the global instance. The result can be null, so
// callers test it before use.
ZorvAnalysisManager* AdController::Analytics() const noexcept {
  if (fbhandler) return fbhandler.Get();
  return ZorvAnalysisManager::Instance.Get();
}

void AdController::ReportPaid(const char* format, const PaidImpression& paid) {
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->PaidAdAnalytics(format, paid.responseInfo, paid.value);
}

// Serves two formats, because the static ad is also an InterstitialAd. Call it before Load, with a
// serial fresh from NewSerial; the lambdas keep type and serial by value and compare them with the
// slot when they run.
void AdController::AttachInterstitialCallbacks(InterstitialAd& ad, AdType type, std::uint64_t serial) {
  const bool isStatic = type == AdType::STATIC;
  using Handler = void (AdController::*)();
  // The handlers are picked once here as member pointers, so the lambdas below need no branch on
  // the format.
  const Handler loaded = isStatic ? &AdController::Callback_StaticAdLoaded : &AdController::Callback_InterstitialAdLoaded;
  const Handler failed = isStatic ? &AdController::Callback_StaticAdLoadFailed : &AdController::Callback_InterstitialAdLoadFailed;
  const Handler showing = isStatic ? &AdController::Callback_StaticAdShowing : &AdController::Callback_InterstitialAdShowing;
  const Handler showFailed =
      isStatic ? &AdController::Callback_StaticAdShowingFailed : &AdController::Callback_InterstitialAdShowingFailed;
  const Handler closed = isStatic ? &AdController::Callback_StaticAdClosed : &AdController::Callback_InterstitialAdClosed;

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
  // TakeClosed instead of IsCurrent: the closed handlers start a reload, and a duplicated close
  // must not start a second one.
  ad.OnClosed(OnMain([type, serial, closed](AdController& c) {
    if (c.TakeClosed(type, serial)) (c.*closed)();
  }));
  // Read when the object is set up, so changing the flag affects later requests only. The paid
  // callback carries no serial: revenue of an object already replaced is still reported.
  if (sendAdPaidEvents) {
    ad.OnPaid(OnMainWith<PaidImpression>([isStatic](AdController& c, const PaidImpression& paid) {
      if (isStatic) c.Callback_StaticAdPaidEvent(paid);
      else c.Callback_InterstitialAdPaidEvent(paid);
    }));
  }
}

// ---- requests ---------------------------------------------------------------------

void AdController::RequestAndLoadStaticlAd() {
  // A static ad that may not load must not stop the first ads flow, so the flow moves on to the
  // interstitial from here, just as it does after a load or a failure.
  if (ANDROID_Static.empty() || !AdConstants::shouldDisplayAds() || !AdConstants::GetInternetStatus() ||
      !AdConstants::showStaticAd) {
    isStaticAdBeingRequested = false;
    if (!isFirstAdsFlowdone) RequestAndLoadInterstitialAd();
    return;
  }
  if (isStaticAdBeingRequested) return;
  // During the first flow the chain itself orders the loads, so admission is asked for only
  // afterwards. A refusal leaves the current ad object and its serial untouched.
  if (isFirstAdsFlowdone && !AdmitInterstitialFamily(AdType::STATIC)) return;
  AdsSdk* sdk = Sdk();
  if (sdk == nullptr) return;  // logged by Sdk()
  if (showLogs) log().Info("------ REQUESTING STATIC AD -------");
  staticAd.reset();
  staticAd = sdk->CreateInterstitial(ANDROID_Static);
  ZORV_GUARD(staticAd);
  // The arguments give the slot its new number before any callback is attached, so events of the
  // object just released no longer match.
  AttachInterstitialCallbacks(*staticAd, AdType::STATIC, NewSerial(AdType::STATIC));
  // Raised before Load, so that the handler which lowers it cannot run first and leave the flag
  // stuck.
  isStaticAdBeingRequested = true;
  staticAd->Load(AdRequest{});
}

// The in-flight test sits in the first condition here, and a skipped request starts nothing else:
// the chain of the first flow has no further link after this format.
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

// shouldDisplayAds is not consulted for the rewarded formats, unlike the two interstitial ones. In
// the first flow a skipped request passes the turn to the static ad.
void AdController::RequestAndLoadRewardedAd() {
  if (ANDROID_Rewarded.empty() || !AdConstants::GetInternetStatus() || isRewardedAdBeingRequested ||
      !AdConstants::showRewardedAd) {
    if (!isFirstAdsFlowdone) RequestAndLoadStaticlAd();
    return;
  }
  if (isFirstAdsFlowdone && !AdmitRewardedFamily(AdType::REWARDED)) return;
  AdsSdk* sdk = Sdk();
  if (sdk == nullptr) return;
  if (showLogs) log().Info("------ REQUESTING REWARDED AD -------");
  rewardedAd.reset();
  rewardedAd = sdk->CreateRewarded(ANDROID_Rewarded);
  ZORV_GUARD(rewardedAd);
  const std::uint64_t serial = NewSerial(AdType::REWARDED);
  // A compile-time constant, so the lambdas can name it without capturing it.
  constexpr AdType kType = AdType::REWARDED;
  rewardedAd->OnLoaded(OnMain([serial](AdController& c) {
    if (c.IsCurrent(kType, serial)) c.Callback_RewardedAdLoaded();
  }));
  rewardedAd->OnFailedToLoad(OnMainWith<AdError>([serial](AdController& c, const AdError&) {
    if (c.IsCurrent(kType, serial)) c.Callback_RewardedAdLoadFailed();
  }));
  rewardedAd->OnOpening(OnMain([serial](AdController& c) {
    if (c.IsCurrent(kType, serial)) c.Callback_RewardedAdShowing();
  }));
  rewardedAd->OnFailedToShow(OnMainWith<AdError>([serial](AdController& c, const AdError&) {
    if (c.IsCurrent(kType, serial)) c.Callback_RewardedAdShowingFailed();
  }));
  rewardedAd->OnClosed(OnMain([serial](AdController& c) {
    if (c.TakeClosed(kType, serial)) c.Callback_RewardedAdClosed();
  }));
  // Only the object shown for the open request earns it, also when the callback follows the
  // close; a late one of an older ad pays for nothing.
  rewardedAd->OnEarnedReward(OnMainWith<AdReward>([serial](AdController& c, const AdReward& reward) {
    // The request passed is the one current when the callback runs, so the object is told apart by
    // type and serial, which EarnedCounts compares with what MarkRewardedShown recorded at show
    // time.
    if (c.EarnedCounts(kType, serial, c.rewardRequest_)) c.Callback_RewardedAdEarnedReward(reward);
  }));
  if (sendAdPaidEvents) {
    rewardedAd->OnPaid(
        OnMainWith<PaidImpression>([](AdController& c, const PaidImpression& paid) { c.Callback_RewardedAdPaidEvent(paid); }));
  }
  isRewardedAdBeingRequested = true;
  rewardedAd->Load(AdRequest{});
}

void AdController::RequestAndLoadRewardedInterstitialAd() {
  if (ANDROID_Rewarded_Interstitial.empty() || !AdConstants::GetInternetStatus() ||
      isRewardedInterstitialAdBeingRequested || !AdConstants::showRewardedInterstitialAd) {
    // Being skipped ends the first flow exactly as a finished load does. Otherwise canShowAds
    // might stay false and later requests would keep bypassing admission.
    if (!isFirstAdsFlowdone) {
      isFirstAdsFlowdone = true;
      canShowAds = true;
    }
    return;
  }
  if (isFirstAdsFlowdone && !AdmitRewardedFamily(AdType::REWARDED_INTERSTITIAL)) return;
  AdsSdk* sdk = Sdk();
  if (sdk == nullptr) return;
  if (showLogs) log().Info("------ REQUESTING REWARDED INTERSTITIAL AD -------");
  // The flag and the serial are both set before the SDK call, because the completion may arrive
  // before that call returns.
  isRewardedInterstitialAdBeingRequested = true;
  rewardedInterstitialAd.reset();
  const std::uint64_t serial = NewSerial(AdType::REWARDED_INTERSTITIAL);
  // The completion may come on the SDK's thread; the ad object crosses the queue in a box.
  sdk->LoadRewardedInterstitial(
      ANDROID_Rewarded_Interstitial, AdRequest{},
      [post = OnMainWith<std::shared_ptr<LoadOutcome>>([serial](AdController& c, const std::shared_ptr<LoadOutcome>& box) {
         // A request replaced or superseded meanwhile fails this test, and its ad is never stored
         // in the controller. The box pointer is const but its content is not, so the ad can be
         // moved out.
         if (c.IsCurrent(AdType::REWARDED_INTERSTITIAL, serial))
           c.RewardedInterstitialAdLoadCallback(std::move(box->ad), box->error);
       })](std::unique_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) mutable {
        // LoadOutcome holds a unique_ptr and cannot be copied; a shared pointer to it can, which
        // lets the queued handler carry it.
        auto box = std::make_shared<LoadOutcome>();
        box->ad = std::move(ad);
        box->error = std::move(error);
        post(box);
      });
}

void AdController::DestroyStaticAd() {
  if (staticAd) staticAd->Destroy();
  staticAd.reset();
  // Its load ends with it; a callback still queued for it is dropped.
  isStaticAdBeingRequested = false;
  // Takes a number although no object follows. Without it, a queued close would still match the
  // slot and its handler would request a new ad right after the destruction.
  NewSerial(AdType::STATIC);
}

void AdController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
  isInterstitialAdBeingRequested = false;
  NewSerial(AdType::INTERSTITIAL);
}

// ---- the interstitial family --------------------------------------------------------

namespace {

// The completion rule of the interstitial family once the first ads flow is over.
void InterstitialFamilyDone(AdController& c, bool otherInFlight) {
  // Called by whichever of the two formats finishes, with the other's in-flight flag. If the
  // static ad finishes while the interstitial is loading, nothing happens; when the interstitial
  // then finishes, the parked rewarded requests are dropped.
  if (!otherInFlight) c.DropParkedRewardedFamily();
}

}  // namespace

void AdController::Callback_StaticAdLoaded() {
  log().Info("------ STATIC AD LOADED -------");
  // Lowered before the listeners run, so a listener that asks for another static ad is not turned
  // away by the in-flight test.
  isStaticAdBeingRequested = false;
  AdListeners::StaticAdLoaded();
  if (!isFirstAdsFlowdone) RequestAndLoadInterstitialAd();
  else InterstitialFamilyDone(*this, isInterstitialAdBeingRequested);
}

void AdController::Callback_StaticAdLoadFailed() {
  log().Info("(------  LOAD FAILED STATIC AD ------");
  // The failed object is of no further use. A later request creates a new one, and the flow below
  // goes on as after a success.
  staticAd.reset();
  isStaticAdBeingRequested = false;
  AdListeners::StaticAdLoadFailed();
  if (!isFirstAdsFlowdone) RequestAndLoadInterstitialAd();
  else InterstitialFamilyDone(*this, isInterstitialAdBeingRequested);
}

void AdController::Callback_StaticAdShowing() {
  log().Info("(------ SHOWING STATIC AD ------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("STATIC");
  isStaticAdBeingRequested = false;
  AdListeners::StaticAdShowing();
}

// Frees the screen but, unlike a close, does not request a replacement.
void AdController::Callback_StaticAdShowingFailed() {
  log().Info("(------ SHOWING FAILED STATIC AD ------");
  OffScreen(AdType::STATIC);
  isStaticAdBeingRequested = false;
  AdListeners::StaticAdShowingFailed();
}

void AdController::Callback_StaticAdClosed() {
  log().Info("(------ CLOSED STATIC AD ------");
  // Must come before the reload below, which returns early while the flag is up.
  isStaticAdBeingRequested = false;
  OffScreen(AdType::STATIC);
  MarkAdWasShowingOnClose();
  // Replaces the closed object and its serial, so what is still queued for the old one is ignored.
  // Listeners hear of the close only after this request was made.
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
  // In the first flow nothing follows an interstitial load; only afterwards does its end settle
  // the parked rewarded formats.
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
  // Listeners are told before the reload here. If one of them requests an interstitial itself, the
  // call below finds the flag up and returns.
  AdListeners::VideoAdClosed();
  RequestAndLoadInterstitialAd();
}

void AdController::Callback_InterstitialAdPaidEvent(const PaidImpression& paid) {
  log().Info("(------ PAID EVENT INTERSTITIAL AD ------");
  ReportPaid("INTERSTITIAL", paid);
}

// ---- the rewarded family --------------------------------------------------------------

void AdController::Callback_RewardedAdLoaded() {
  log().Info("(------ REWARDED AD LOADED ------");
  isRewardedAdBeingRequested = false;
  AdListeners::RewardedAdLoaded();
  // Set after a failed load too: it lets screens ask for a reward, while CheckWhichAdToShow later
  // tests what is really ready.
  canShowAds = true;
  // After the first flow, parked interstitial formats load only when neither rewarded format is in
  // flight, so the last of the two to finish releases them.
  if (!isFirstAdsFlowdone) RequestAndLoadStaticlAd();
  else if (!isRewardedInterstitialAdBeingRequested) LoadParkedInterstitialFamily();
}

void AdController::Callback_RewardedAdLoadFailed() {
  log().Info("(------ LOAD FAILED REWARDED AD ------");
  rewardedAd.reset();
  isRewardedAdBeingRequested = false;
  AdListeners::RewardedAdLoadFailed();
  canShowAds = true;
  if (!isFirstAdsFlowdone) RequestAndLoadStaticlAd();
  else if (!isRewardedInterstitialAdBeingRequested) LoadParkedInterstitialFamily();
}

void AdController::Callback_RewardedAdShowing() {
  log().Info("(------ SHOWING REWARDED AD ------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("REWARDED");
  // Feeds the alternation in CheckWhichAdToShow: with both formats ready and Rewarded shown last,
  // a request for the rewarded ad gets the rewarded interstitial, and the next one the rewarded ad
  // again. With no second unit there is nothing to alternate with.
  if (!ANDROID_Rewarded_Interstitial.empty())
    AdConstants::previousRewardedAdShown = AdConstants::RewardedAdsShowState::Rewarded;
  AdListeners::RewardedAdShowing();
  isRewardedAdBeingRequested = false;
}

void AdController::Callback_RewardedAdShowingFailed() {
  log().Info("(------ SHOWING FAILED REWARDED AD ------");
  // Leads to the no-ad path, unless this ad's close has already queued a decision for the open
  // request.
  RewardedShowFailed(AdType::REWARDED);
  AdListeners::RewardedAdShowingFailed();
  isRewardedAdBeingRequested = false;
}

void AdController::Callback_RewardedAdClosed() {
  log().Info("(------ CLOSED REWARDED AD ------");
  isRewardedAdBeingRequested = false;
  OffScreen(AdType::REWARDED);
  // No payout and no reload here. The decision comes after delayForGaveReward, which gives a late
  // earned callback time to arrive, and the next ad is loaded when a screen asks for one.
  QueueRewardDecision();
}

void AdController::Callback_RewardedAdEarnedReward(const AdReward& /*reward*/) {
  if (showLogs) log().Info("------ WATCHED REWARDED AD ------");
  // Only a note that the reward was earned. DecideReward reads it after the close and clears it;
  // MarkRewardedShown clears it before the next show.
  AdConstants::sawRewarded = true;
}

void AdController::Callback_RewardedAdPaidEvent(const PaidImpression& paid) {
  log().Info("(------ PAID EVENT REWARDED AD ------");
  ReportPaid("REWARDED", paid);
}

void AdController::RewardedInterstitialAdLoadCallback(std::unique_ptr<RewardedInterstitialAd> ad,
                                                      const std::optional<AdError>& error) {
  // Either sign counts as a failure: an error, or no ad without an error.
  if (error || !ad) {
    Callback_RewardedInterstitialAdLoadFailed();
    return;
  }
  rewardedInterstitialAd = std::move(ad);
  // The caller has just checked that the request is current, so the slot still holds the number
  // that request was given.
  const std::uint64_t serial = Slot(AdType::REWARDED_INTERSTITIAL).serial;
  constexpr AdType kType = AdType::REWARDED_INTERSTITIAL;
  // Released on close or failed show: a late callback finds no object and is dropped.
  rewardedInterstitialAd->OnOpening(OnMain([serial](AdController& c) {
    // The serial alone is not enough: closing does not issue a new one, so the emptied pointer is
    // what marks this ad as finished.
    if (c.IsCurrent(kType, serial) && c.rewardedInterstitialAd) c.Callback_RewardedInterstitialAdShowing();
  }));
  rewardedInterstitialAd->OnFailedToShow(OnMainWith<AdError>([serial](AdController& c, const AdError&) {
    if (c.IsCurrent(kType, serial) && c.rewardedInterstitialAd) c.Callback_RewardedInterstitialAdShowingFailed();
  }));
  rewardedInterstitialAd->OnClosed(OnMain([serial](AdController& c) {
    if (c.TakeClosed(kType, serial)) c.Callback_RewardedInterstitialAdClosed();
  }));
  if (sendAdPaidEvents) {
    rewardedInterstitialAd->OnPaid(OnMainWith<PaidImpression>(
        [](AdController& c, const PaidImpression& paid) { c.Callback_RewardedInterstitialAdPaidEvents(paid); }));
  }
  // Comes last, so the ad is stored and its callbacks attached before listeners learn of it. The
  // earned callback is not among them; it is passed to Show.
  Callback_RewardedInterstitialAdLoaded();
}

void AdController::Callback_RewardedInterstitialAdLoaded() {
  log().Info("(------ REWARDED INTERSTITIAL AD LOADED ------");
  isRewardedInterstitialAdBeingRequested = false;
  AdListeners::RewardedInterstitialAdLoaded();
  // A success and a failure both end the first flow. Later loads release the parked interstitial
  // formats instead, once the rewarded ad is not loading either.
  if (!isFirstAdsFlowdone) {
    isFirstAdsFlowdone = true;
    canShowAds = true;
  } else if (!isRewardedAdBeingRequested) {
    LoadParkedInterstitialFamily();
  }
}

void AdController::Callback_RewardedInterstitialAdLoadFailed() {
  log().Info("(------ LOAD FAILED REWARDED INTERSTITIAL AD ------");
  rewardedInterstitialAd.reset();
  isRewardedInterstitialAdBeingRequested = false;
  AdListeners::RewardedInterstitialAdLoadFailed();
  if (!isFirstAdsFlowdone) {
    isFirstAdsFlowdone = true;
    canShowAds = true;
  } else if (!isRewardedAdBeingRequested) {
    LoadParkedInterstitialFamily();
  }
}

void AdController::Callback_RewardedInterstitialAdShowing() {
  log().Info("(------ SHOWING REWARDED INTERSTITIAL AD ------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("REWARDED_INTERSTITIAL");
  AdConstants::previousRewardedAdShown = AdConstants::RewardedAdsShowState::RewardedInterstitial;
  AdListeners::RewardedInterstitialAdShowing();
  isRewardedInterstitialAdBeingRequested = false;
}

void AdController::Callback_RewardedInterstitialAdShowingFailed() {
  log().Info("(------ SHOWING FAILED REWARDED INTERSTITIAL AD ------");
  RewardedShowFailed(AdType::REWARDED_INTERSTITIAL);
  AdListeners::RewardedInterstitialAdShowingFailed();
  isRewardedInterstitialAdBeingRequested = false;
  // Released only after the show failure has been handled and the listeners told; from then on
  // RewardedInterstitialReady is false.
  rewardedInterstitialAd.reset();
}

void AdController::Callback_RewardedInterstitialAdClosed() {
  log().Info("(------ CLOSED REWARDED INTERSTITIAL AD ------");
  isRewardedInterstitialAdBeingRequested = false;
  OffScreen(AdType::REWARDED_INTERSTITIAL);
  MarkAdWasShowingOnClose();
  // Must run before the test of rewardDecidingFor_ below, since it sets that field when this ad
  // was shown for the open request.
  QueueRewardDecision();
  // Released, but kept alive until its decision: an earned callback may still follow.
  closedRewardedInterstitial_ = std::move(rewardedInterstitialAd);
  // No decision is pending, so nothing would come later to release the object.
  if (rewardDecidingFor_ == 0) closedRewardedInterstitial_.reset();
}

void AdController::Callback_RewardedInterstitialAdPaidEvents(const PaidImpression& paid) {
  log().Info("(------ PAID EVENT REWARDED INTERSTITIAL AD ------");
  ReportPaid("REWARDED_INTERSTITIAL", paid);
}

}  // namespace zorv

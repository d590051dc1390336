// The two rewarded formats, the rewarded ad and the rewarded interstitial: loading, every
// callback the SDK raises for them, and the flow: confirm, load on demand behind a countdown,
// choose between the two, show one, decide after the close, and tell the asking screen the
// outcome. Callbacks come through OnMain and carry their object's number, as the interstitials'
// do, so one of an object since replaced is dropped.
//
// A screen arms a pending-reward flag before it asks and disarms it only on an outcome, so
// every request must end in exactly one: a request is opened when a screen asks and closed by
// the first outcome delivered; whatever arrives later for it (a duplicated closed callback, a
// second decision, a late failed-to-show) finds it closed and changes nothing. One request is
// open at a time, its outcome goes to the screen that asked, and that screen leaving ends it
// unless its ad (or the promotion standing in for it) is already on screen: a shown ad always
// has its request open, and the request carries what it grants, so it pays with the screen
// gone. Only the object shown for it earns it.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ads/ad_controller.h"
#include "ads/reward_receiver.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/sequence.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/progress_store.h"

namespace zorv {

namespace {

constexpr const char* kRewarded = "Rewarded";
constexpr const char* kRewardedInterstitial = "RewardedInterstitial";

// A rewarded-interstitial load's outcome on its way to the main thread.
struct LoadOutcome {
  std::unique_ptr<RewardedInterstitialAd> ad;
  std::optional<AdError> error;
};

// A rewarded-interstitial load ended, with an ad or without: the first ads flow ends here;
// after it, the parked interstitial-family formats load once no rewarded load is left.
void RewardedInterstitialLoadEnded(AdController& c) {
  if (!c.isFirstAdsFlowdone) {
    c.isFirstAdsFlowdone = true;
    c.canShowAds = true;
  } else if (!c.isRewardedAdBeingRequested) {
    c.LoadParkedInterstitialFamily();
  }
}

// Runs on the dispatcher, not on the controller, so a decision queued from the SDK's thread is
// never lost with a scene; the controller is looked up again when it is due.
Sequence RewardDecision(Handle<AdController> controller, std::uint64_t request, double delay) {
  co_await WaitRealtime(delay);
  if (AdController* ad = controller.Get()) ad->DecideReward(request);
}

}  // namespace

// ---- loading ----------------------------------------------------------------------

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
    if (c.EarnedCounts(kType, serial, c.rewardRequest_)) c.Callback_RewardedAdEarnedReward(reward);
  }));
  if (sendAdPaidEvents) {
    rewardedAd->OnPaid(OnMainWith<PaidImpression>(
        [](AdController& c, const PaidImpression& paid) { c.Callback_RewardedAdPaidEvent(paid); }));
  }
  isRewardedAdBeingRequested = true;
  rewardedAd->Load(AdRequest{});
}

void AdController::RequestAndLoadRewardedInterstitialAd() {
  if (ANDROID_Rewarded_Interstitial.empty() || !AdConstants::GetInternetStatus() ||
      isRewardedInterstitialAdBeingRequested || !AdConstants::showRewardedInterstitialAd) {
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
  isRewardedInterstitialAdBeingRequested = true;
  rewardedInterstitialAd.reset();
  const std::uint64_t serial = NewSerial(AdType::REWARDED_INTERSTITIAL);
  // The completion may come on the SDK's thread; the ad object crosses the queue in a box.
  sdk->LoadRewardedInterstitial(
      ANDROID_Rewarded_Interstitial, AdRequest{},
      [post =
           OnMainWith<std::shared_ptr<LoadOutcome>>([serial](AdController& c, const std::shared_ptr<LoadOutcome>& box) {
             if (c.IsCurrent(AdType::REWARDED_INTERSTITIAL, serial))
               c.RewardedInterstitialAdLoadCallback(std::move(box->ad), box->error);
           })](std::unique_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) mutable {
        auto box = std::make_shared<LoadOutcome>();
        box->ad = std::move(ad);
        box->error = std::move(error);
        post(box);
      });
}

// ---- callbacks ------------------------------------------------------------------------

void AdController::Callback_RewardedAdLoaded() {
  log().Info("(------ REWARDED AD LOADED ------");
  isRewardedAdBeingRequested = false;
  AdListeners::RewardedAdLoaded();
  canShowAds = true;
  if (!isFirstAdsFlowdone)
    RequestAndLoadStaticlAd();
  else if (!isRewardedInterstitialAdBeingRequested)
    LoadParkedInterstitialFamily();
}

void AdController::Callback_RewardedAdLoadFailed() {
  log().Info("(------ LOAD FAILED REWARDED AD ------");
  rewardedAd.reset();
  isRewardedAdBeingRequested = false;
  AdListeners::RewardedAdLoadFailed();
  canShowAds = true;
  if (!isFirstAdsFlowdone)
    RequestAndLoadStaticlAd();
  else if (!isRewardedInterstitialAdBeingRequested)
    LoadParkedInterstitialFamily();
}

void AdController::Callback_RewardedAdShowing() {
  log().Info("(------ SHOWING REWARDED AD ------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("REWARDED");
  if (!ANDROID_Rewarded_Interstitial.empty())
    AdConstants::previousRewardedAdShown = AdConstants::RewardedAdsShowState::Rewarded;
  AdListeners::RewardedAdShowing();
  isRewardedAdBeingRequested = false;
}

void AdController::Callback_RewardedAdShowingFailed() {
  log().Info("(------ SHOWING FAILED REWARDED AD ------");
  RewardedShowFailed(AdType::REWARDED);
  AdListeners::RewardedAdShowingFailed();
  isRewardedAdBeingRequested = false;
}

void AdController::Callback_RewardedAdClosed() {
  log().Info("(------ CLOSED REWARDED AD ------");
  isRewardedAdBeingRequested = false;
  OffScreen(AdType::REWARDED);
  QueueRewardDecision();
}

void AdController::Callback_RewardedAdEarnedReward(const AdReward& /*reward*/) {
  if (showLogs) log().Info("------ WATCHED REWARDED AD ------");
  AdConstants::sawRewarded = true;
}

void AdController::Callback_RewardedAdPaidEvent(const PaidImpression& paid) {
  log().Info("(------ PAID EVENT REWARDED AD ------");
  ReportPaid("REWARDED", paid);
}

void AdController::RewardedInterstitialAdLoadCallback(std::unique_ptr<RewardedInterstitialAd> ad,
                                                      const std::optional<AdError>& error) {
  if (error || !ad) {
    Callback_RewardedInterstitialAdLoadFailed();
    return;
  }
  rewardedInterstitialAd = std::move(ad);
  const std::uint64_t serial = Slot(AdType::REWARDED_INTERSTITIAL).serial;
  constexpr AdType kType = AdType::REWARDED_INTERSTITIAL;
  // Released on close or failed show: a late callback finds no object and is dropped.
  rewardedInterstitialAd->OnOpening(OnMain([serial](AdController& c) {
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
  Callback_RewardedInterstitialAdLoaded();
}

void AdController::Callback_RewardedInterstitialAdLoaded() {
  log().Info("(------ REWARDED INTERSTITIAL AD LOADED ------");
  isRewardedInterstitialAdBeingRequested = false;
  AdListeners::RewardedInterstitialAdLoaded();
  RewardedInterstitialLoadEnded(*this);
}

void AdController::Callback_RewardedInterstitialAdLoadFailed() {
  log().Info("(------ LOAD FAILED REWARDED INTERSTITIAL AD ------");
  rewardedInterstitialAd.reset();
  isRewardedInterstitialAdBeingRequested = false;
  AdListeners::RewardedInterstitialAdLoadFailed();
  RewardedInterstitialLoadEnded(*this);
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
  rewardedInterstitialAd.reset();
}

void AdController::Callback_RewardedInterstitialAdClosed() {
  log().Info("(------ CLOSED REWARDED INTERSTITIAL AD ------");
  isRewardedInterstitialAdBeingRequested = false;
  OffScreen(AdType::REWARDED_INTERSTITIAL);
  MarkAdWasShowingOnClose();
  QueueRewardDecision();
  // Released, but kept alive until its decision: an earned callback may still follow.
  closedRewardedInterstitial_ = std::move(rewardedInterstitialAd);
  if (rewardDecidingFor_ == 0) closedRewardedInterstitial_.reset();
}

void AdController::Callback_RewardedInterstitialAdPaidEvents(const PaidImpression& paid) {
  log().Info("(------ PAID EVENT REWARDED INTERSTITIAL AD ------");
  ReportPaid("REWARDED_INTERSTITIAL", paid);
}

// ---- the screens' requests --------------------------------------------------------

bool AdController::BeginRewardRequest(AdType type) {
  if (rewardOutcomePending_) {
    // A second tap while the first request is open: that one goes on, this one is not taken.
    log().Info("------ REWARDED REQUEST ALREADY IN FLIGHT -------");
    stagedGrant_ = RewardGrant{};
    return false;
  }
  // Another full-screen ad, its countdown or a promotion is up: no rewarded ad over it, and
  // the request still gets its one outcome.
  if (SkipWhileBusy(type)) {
    OpenRewardRequest();
    DontRewardUser();
    return false;
  }
  OpenRewardRequest();
  return true;
}

void AdController::OpenRewardRequest() {
  if (rewardOutcomePending_) return;  // the flow goes on: still the same request
  ++rewardRequest_;
  rewardOutcomePending_ = true;
  rewardShownFor_ = 0;
  rewardDecidingFor_ = 0;
  rewardPromoFor_ = 0;
  rewardGrant_ = std::exchange(stagedGrant_, RewardGrant{});
  // The screen on show asks; its answer goes to it alone, and leaving it ends the request.
  rewardAsker_ = Handle<Component>();
  const char* screen = "";
  if (auto* menu = engine().FindObjectOfType<MenuRewardReceiver>()) {
    if (auto* c = dynamic_cast<Component*>(menu)) rewardAsker_ = c->GetHandle();
    screen = "menu";
  } else if (auto* hud = engine().FindObjectOfType<GameplayRewardReceiver>()) {
    if (auto* c = dynamic_cast<Component*>(hud)) rewardAsker_ = c->GetHandle();
    screen = "hud";
  }
  rewardHasAsker_ = static_cast<bool>(rewardAsker_);
  // The request's own signal: its outcome names the same id, so a judge needs no list of buttons.
  engine().events().Emit("rewardRequest", {{"id", static_cast<std::int64_t>(rewardRequest_)},
                                           {"screen", std::string(screen)},
                                           {"asks", RewardConfirmationText}});
}

void AdController::OnUpdate() {
  if (!rewardOutcomePending_ || !IsInstance()) return;
  // Its closing pays; a dialog that went without one leaves the request nothing else to wait for.
  if (rewardPromoFor_ == rewardRequest_ && !(crossPromoManager && crossPromoManager->CrossPromotionOpen())) {
    DontRewardUser();
    return;
  }
  if (!rewardHasAsker_) return;
  const Component* asker = rewardAsker_.Get();
  if (asker == nullptr || !asker->IsActiveAndEnabled()) EndRewardRequestOfLeftScreen();
}

void AdController::EndRewardRequestOfLeftScreen() {
  if (!rewardOutcomePending_) return;
  // An ad already on screen or deciding, or the promotion standing in for one, keeps its
  // request: it was shown for it and pays.
  if (rewardShownFor_ == rewardRequest_ || rewardDecidingFor_ == rewardRequest_ || rewardPromoFor_ == rewardRequest_)
    return;
  log().Info("------ REWARDED REQUEST ENDED: THE SCREEN WAS LEFT -------");
  if (RewardConfirmationPanel) RewardConfirmationPanel->SetActive(false);
  if (RewardAdsCounter) RewardAdsCounter->SetActive(false);  // its countdown ends with it
  rewardOutcomePending_ = false;
  rewardAsker_ = Handle<Component>();
  rewardHasAsker_ = false;
  // Its one outcome: no ad was shown for it, so nothing is owed; there is no screen to tell.
  const RewardGrant grant = std::exchange(rewardGrant_, RewardGrant{});
  EmitScreenGoneOutcome(grant, false);
}

void AdController::ShowRewardedAdRequest() {
  OpenRewardRequest();
  if (canShowAds && AdConstants::GetInternetStatus() && AdConstants::showRewardedAd) {
    ShowRewardedAd();
  } else if (!AdConstants::showRewardedAd && AdConstants::showRewardedInterstitialAd) {
    ShowRewardedAdWithOrWithoutConfirmatation(true);
  } else {
    showNoRewardedAdDialog();
  }
}

void AdController::ShowRewardedAdWithOrWithoutConfirmatation(bool state) {
  OpenRewardRequest();
  if (state) {
    if (!RewardConfirmationPanel) {
      // Without the panel the player cannot accept; the screen must not wait forever.
      Check(false, "RewardConfirmationPanel");
      DontRewardUser();
      return;
    }
    RewardConfirmationPanel->SetActive(true);
    return;
  }
  if (canShowAds && AdConstants::GetInternetStatus() && AdConstants::showRewardedInterstitialAd) {
    ShowRewardedInterstitialAd();
  } else if (!AdConstants::showRewardedInterstitialAd && AdConstants::showRewardedAd) {
    ShowRewardedAdRequest();
  } else {
    showNoRewardedAdDialog();
  }
}

void AdController::DeclineRewardConfirmation() {
  if (RewardConfirmationPanel) RewardConfirmationPanel->SetActive(false);
  DontRewardUser();
}

void AdController::ShowRewarded() {
  if (AdConstants::GetInternetStatus())
    ShowRewardedAd();
  else
    showNoRewardedAdDialog();
}

void AdController::ShowRewardedInterstitial() {
  if (AdConstants::GetInternetStatus())
    ShowRewardedInterstitialAd();
  else
    showNoRewardedAdDialog();
}

void AdController::ShowRewardedAd() { LoadBehindCounter(kRewarded); }

void AdController::ShowRewardedInterstitialAd() {
  RewardedAdTypeToShow = kRewardedInterstitial;
  ShowRewardedInterstitialAdFunc();
}

void AdController::ShowRewardedInterstitialAdFunc() { LoadBehindCounter(kRewardedInterstitial); }

void AdController::LoadBehindCounter(const char* format) {
  OpenRewardRequest();
  RewardedAdTypeToShow = format;
  if (!AdConstants::isInternetReachable()) {
    ShowNotice(internetNotAvailable);
    // The notice alone would leave the screen's flag armed.
    DontRewardUser();
    return;
  }
  if (RewardedAdTypeToShow == kRewarded)
    RequestAndLoadRewardedAd();
  else
    RequestAndLoadRewardedInterstitialAd();
  if (!RewardAdsCounter) {
    Check(false, "RewardAdsCounter");
    showNoRewardedAdDialog();
    return;
  }
  RewardAdsCounter->SetActive(true);
}

// ---- the choice at the end of the countdown ------------------------------------

bool AdController::RewardedReady() const { return rewardedAd && rewardedAd->IsLoaded(); }
bool AdController::RewardedInterstitialReady() const { return static_cast<bool>(rewardedInterstitialAd); }

void AdController::CheckWhichAdToShow() {
  // The request ended meanwhile (its screen was left): no ad is shown for a screen that is gone.
  if (!rewardOutcomePending_) return;
  if (onScreen_) {
    GiveUpRewarded();
    return;
  }
  using Shown = AdConstants::RewardedAdsShowState;
  const Shown last = AdConstants::previousRewardedAdShown;
  const bool rewarded = RewardedReady();
  const bool interstitial = RewardedInterstitialReady();
  if (RewardedAdTypeToShow == kRewarded) {
    if (rewarded && (!interstitial || last == Shown::None || last == Shown::RewardedInterstitial))
      ShowRewardedAdAfterCounter();
    else if (!interstitial)
      GiveUpRewarded();
    else
      ShowRewardedInterstitialAdAfterCounter();
  } else if (RewardedAdTypeToShow == kRewardedInterstitial) {
    if (interstitial && (!rewarded || last == Shown::None || last == Shown::Rewarded))
      ShowRewardedInterstitialAdAfterCounter();
    else if (!rewarded)
      GiveUpRewarded();
    else
      ShowRewardedAdAfterCounter();
  } else {
    // No format was asked for: nothing to show, and the screen still gets its answer.
    DontRewardUser();
  }
}

void AdController::GiveUpRewarded() {
  AdConstants::previousRewardedAdShown = AdConstants::RewardedAdsShowState::None;
  showNoRewardedAdDialog();
}

void AdController::ShowRewardedAdAfterCounter() {
  ZORV_GUARD(rewardedAd, showNoRewardedAdDialog());
  isRewardedAdBeingRequested = false;
  AdConstants::IsAdWasShowing = true;
  MarkRewardedShown(AdType::REWARDED);
  PutOnScreen(AdType::REWARDED);
  rewardedAd->Show();
}

void AdController::ShowRewardedInterstitialAdAfterCounter() {
  ZORV_GUARD(rewardedInterstitialAd, showNoRewardedAdDialog());
  isRewardedInterstitialAdBeingRequested = false;
  AdConstants::IsAdWasShowing = true;
  MarkRewardedShown(AdType::REWARDED_INTERSTITIAL);
  PutOnScreen(AdType::REWARDED_INTERSTITIAL);
  // Tied to this object and this request: a late one of an older ad pays for nothing.
  rewardedInterstitialAd->Show(OnMainWith<AdReward>(
      [serial = rewardShownSerial_, request = rewardShownFor_](AdController& c, const AdReward& reward) {
        if (c.EarnedCounts(AdType::REWARDED_INTERSTITIAL, serial, request))
          c.Callback_RewardedInterstitialAdEarnedReward(reward);
      }));
}

void AdController::Callback_RewardedInterstitialAdEarnedReward(const AdReward& /*reward*/) {
  if (showLogs) log().Info("------ WATCHED REWARDED INTERSTITIAL AD ------");
  AdConstants::sawRewarded = true;
}

void AdController::MarkRewardedShown(AdType type) {
  // An earned callback of an earlier ad must not pay for this one.
  AdConstants::sawRewarded = false;
  AdConstants::isRewardedAdClosed = false;
  rewardShownFor_ = rewardOutcomePending_ ? rewardRequest_ : 0;
  rewardShownType_ = type;
  rewardShownSerial_ = Slot(type).serial;
}

bool AdController::EarnedCounts(AdType type, std::uint64_t serial, std::uint64_t request) const noexcept {
  if (!rewardOutcomePending_ || request != rewardRequest_) return false;
  if (rewardShownFor_ != request && rewardDecidingFor_ != request) return false;
  return rewardShownType_ == type && rewardShownSerial_ == serial;
}

// ---- no ad --------------------------------------------------------------------

void AdController::showNoRewardedAdDialog() {
  StartSequence(NoRewardedAdAfterDelay(rewardOutcomePending_ ? rewardRequest_ : 0));
}

Sequence AdController::NoRewardedAdAfterDelay(std::uint64_t request) {
  co_await WaitRealtime(delayForNoReward);
  // Only for the request it was started for: a later one has its own way to its outcome.
  if (request != 0 && request != rewardRequest_) co_return;
  NoRewardedAdAvailable();
}

void AdController::RewardedShowFailed(AdType type) {
  OffScreen(type);
  // A failed show reported after the same ad's close: its decision is already on its way.
  if (rewardOutcomePending_ && rewardDecidingFor_ == rewardRequest_ && rewardShownType_ == type) return;
  // The ad never reached the screen: a closed callback after this decides nothing.
  if (rewardShownType_ == type) rewardShownFor_ = 0;
  NoRewardedAdAvailable();
}

void AdController::NoRewardedAdAvailable() {
  // A late failed-to-show after the outcome was given must not open a second dialog.
  if (!rewardOutcomePending_) return;
  if (CanShowCrossPromotions() && ShowCrossPromo(true)) {
    rewardPromoFor_ = rewardRequest_;  // closing it grants the reward
    return;
  }
  if (fbhandler) fbhandler->AdAnalysis("NO_REWARD");
  if (showLogs) log().Info("------ NO REWARDED AD AVAILABLE -------");
  NoReward();
}

void AdController::RewardedAdNotAvailable() {
  DontRewardUser();
  if (AdConstants::isInternetReachable()) {
    log().Info("Ad Not Available");
    ShowNotice(rewardedAdNotAvailable);
  } else {
    log().Info("Internet Not Available");
    ShowNotice(internetNotAvailable);
  }
}

void AdController::ShowNotice(const std::string& templateName) {
  GameObject* copy = engine().Instantiate(templateName);
  if (!copy) return;  // logged by the engine
  StartSequence(NoticeLifetime(copy->GetHandle(), noticeSeconds));
}

Sequence AdController::NoticeLifetime(Handle<GameObject> notice, double seconds) {
  co_await Wait(seconds);
  if (GameObject* copy = notice.Get()) engine().Destroy(*copy);
}

// ---- the decision after a close -------------------------------------------------

void AdController::QueueRewardDecision() {
  // A close that does not belong to an ad this flow showed (closed without opening, a second
  // close of the same ad) decides nothing.
  if (!rewardOutcomePending_ || rewardShownFor_ != rewardRequest_) return;
  const std::uint64_t request = rewardShownFor_;
  rewardShownFor_ = 0;
  rewardDecidingFor_ = request;
  MainThreadQueue& queue = engine().services().GetOrCreate<MainThreadQueue>();
  MainThreadDispatcher::Enqueue(queue, [self = HandleAs<AdController>(), request, delay = delayForGaveReward] {
    return RewardDecision(self, request, delay);
  });
}

void AdController::DecideReward(std::uint64_t request) {
  if (rewardOutcomePending_ && request == rewardRequest_ && rewardDecidingFor_ == request) {
    rewardDecidingFor_ = 0;
    if (AdConstants::sawRewarded)
      GaveReward();
    else
      CancelRewardedAd();
  }
  AdConstants::sawRewarded = false;
  AdConstants::isRewardedAdClosed = false;
  closedRewardedInterstitial_.reset();
}

// ---- delivery -------------------------------------------------------------------

void AdController::SubscribeRewardDelivery() {
  AdListeners::gaveRewardMethod.Subscribe(*this, [this] { RewardUser(); });
  AdListeners::cancelRewardedAdMethod.Subscribe(*this, [this] { DontRewardUser(); });
  AdListeners::noRewardedVideoMethod.Subscribe(*this, [this] { RewardedAdNotAvailable(); });
}

void AdController::UnsubscribeRewardDelivery() {
  AdListeners::gaveRewardMethod.Unsubscribe(*this);
  AdListeners::cancelRewardedAdMethod.Unsubscribe(*this);
  AdListeners::noRewardedVideoMethod.Unsubscribe(*this);
}

void AdController::RewardUser() { Deliver(true); }
void AdController::DontRewardUser() { Deliver(false); }

void AdController::Deliver(bool rewarded) {
  if (!rewardOutcomePending_) return;
  rewardOutcomePending_ = false;
  rewardShownFor_ = 0;
  rewardDecidingFor_ = 0;
  rewardPromoFor_ = 0;
  Component* asker = rewardAsker_.Get();
  const bool hadAsker = rewardHasAsker_;
  rewardAsker_ = Handle<Component>();
  rewardHasAsker_ = false;
  if (!hadAsker) {
    // Asked with no screen on show (the ad test panel): whichever screen is there now answers.
    if (auto* menu = engine().FindObjectOfType<MenuRewardReceiver>())
      menu->GiveRewardAfterAd(rewarded);
    else if (auto* hud = engine().FindObjectOfType<GameplayRewardReceiver>())
      hud->GiveRewardInGamePlayAfterAd(rewarded);
    return;
  }
  RewardGrant grant = std::exchange(rewardGrant_, RewardGrant{});
  if (asker == nullptr || !asker->IsActiveAndEnabled()) {
    DeliverWithoutScreen(rewarded, grant);
    return;
  }
  if (auto* menu = dynamic_cast<MenuRewardReceiver*>(asker))
    menu->GiveRewardAfterAd(rewarded);
  else if (auto* hud = dynamic_cast<GameplayRewardReceiver*>(asker))
    hud->GiveRewardInGamePlayAfterAd(rewarded);
}

void AdController::DeliverWithoutScreen(bool rewarded, const RewardGrant& grant) {
  if (grant.kind.empty()) {
    // Nothing says what the request was for: there is nothing to write.
    if (rewarded) log().Warning("------ REWARD FOR A SCREEN THAT IS GONE -------");
    return;
  }
  if (rewarded) {
    ProgressStore& store = engine().store();
    for (const RewardGrant::Write& w : grant.writes) {
      // Held at the stored integer's limit, as the screens hold their own sums.
      const std::int64_t sum = std::int64_t{store.GetInt(w.key)} + w.value;
      store.SetInt(w.key,
                   w.add ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                               sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
                         : w.value);
    }
    log().Info("------ REWARD GRANTED FOR A SCREEN THAT IS GONE: " + grant.kind + " -------");
  }
  EmitScreenGoneOutcome(grant, rewarded);
}

// The outcome the asking screen would have sent, from the controller, for a screen that is gone.
void AdController::EmitScreenGoneOutcome(const RewardGrant& grant, bool granted) {
  engine().events().Emit("reward", {{"screen", grant.screen},
                                    {"granted", granted},
                                    {"kind", granted ? grant.kind : std::string()},
                                    {"screenGone", true},
                                    {"request", static_cast<std::int64_t>(rewardRequest_)}});
}

}  // namespace zorv

// App-open ads: the splash's request, the one show on the first loading screen of a run, and
// one on every return to the game.
//
// One load at a time: the splash, the first-time path and a return may all ask while the
// splash's load is still on its way, and each would otherwise start a load of its own whose
// ad replaced the last one without destroying it. A load carries a number and only the one in
// flight may store its ad. A shown ad is forgotten as soon as it is dismissed or fails to
// show, so a reload the policy refuses leaves nothing used behind to offer again.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ad_policy/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/remote_switches.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/services/device_info.h"

namespace zorv {

namespace {

// A load's outcome on its way to the main thread.
struct OpenAdOutcome {
  std::unique_ptr<AppOpenAd> ad;
  std::optional<AdError> error;
};

}  // namespace

// ---- loading --------------------------------------------------------------------------

void AdController::RequestAppOpenAtStartOfGame() { LoadOpenAd(); }

void AdController::RequestAndLoadOpenAd() {
  if (!AdConstants::shouldDisplayAds() || isOpenAdBeingRequested || !AdConstants::GetInternetStatus() ||
      ANDROID_OPEN_ADS.empty() || !AdConstants::showAppOpenAd)
    return;
  LoadOpenAd();
}

void AdController::LoadOpenAd() {
  if (openAdLoad_ != 0) return;  // the load on its way serves this request too
  AdsSdk* sdk = Sdk();
  if (sdk == nullptr) return;  // logged by Sdk()
  if (showLogs) log().Info("---------- REQUESTING OPEN ADS ----------");
  ForgetOpenAd();
  const std::uint64_t load = ++openAdSerials_;
  openAdLoad_ = load;
  const auto* device = engine().services().Find<DeviceInfo>();
  const ScreenOrientation orientation = device ? device->Orientation() : ScreenProfile{}.orientation;
  // The completion may come on the SDK's thread; the ad object crosses the queue in a box.
  sdk->LoadAppOpen(ANDROID_OPEN_ADS, orientation, AdRequest{},
                   [post = OnMainWith<std::shared_ptr<OpenAdOutcome>>(
                        [load](AdController& c, const std::shared_ptr<OpenAdOutcome>& box) {
                          // Not the load in flight (a repeated completion): its ad is destroyed with the box.
                          if (c.openAdLoad_ != load) return;
                          c.LoadOpenAdCallBack(std::move(box->ad), box->error);
                        })](std::unique_ptr<AppOpenAd> ad, std::optional<AdError> error) mutable {
                     auto box = std::make_shared<OpenAdOutcome>();
                     box->ad = std::move(ad);
                     box->error = std::move(error);
                     post(box);
                   });
}

void AdController::LoadOpenAdCallBack(std::unique_ptr<AppOpenAd> appOpenAd, const std::optional<AdError>& error) {
  openAdLoad_ = 0;
  if (error || !appOpenAd) {
    if (showLogs) log().Info("------ LOAD FAILED OPEN AD -------");
    return;
  }
  ForgetOpenAd();  // a replaced object is destroyed, not dropped live
  openAd = std::move(appOpenAd);
  if (showLogs) log().Info("------ OPEN AD LOADED -------");
}

void AdController::ForgetOpenAd() {
  if (!openAd) return;
  openAd->Destroy();
  openAd.reset();
}

// ---- showing --------------------------------------------------------------------------

bool AdController::ShowOpenAd(bool hideBanners) {
  if (!openAd || AdConstants::IsAdWasShowing || isOpenAdBeingRequested) return false;
  isOpenAdBeingRequested = true;
  // Callbacks still queued when this object has gone (a repeat, a late one) are dropped.
  const std::uint64_t shown = ++openAdSerials_;
  openAdShown_ = shown;
  openAd->OnClosed(OnMain([shown](AdController& c) {
    if (c.openAdShown_ == shown) c.Callback_OpenAdClosed();
  }));
  openAd->OnFailedToShow(OnMainWith<AdError>([shown](AdController& c, const AdError&) {
    if (c.openAdShown_ == shown) c.Callback_OpenAdShowingFailed();
  }));
  openAd->OnOpening(OnMain([shown](AdController& c) {
    if (c.openAdShown_ == shown) c.Callback_OpenAdAdShowing();
  }));
  // A paid report carries its own object's information and counts whenever it comes.
  if (sendAdPaidEvents)
    openAd->OnPaid(OnMainWith<PaidImpression>(
        [](AdController& c, const PaidImpression& paid) { c.CallBack_OpenAdPaidEvent(paid); }));
  if (hideBanners) {
    HideBannerAd(BannerAdTypes::BANNER);
    HideBannerAd(BannerAdTypes::NATIVE);
  }
  PutOnScreen(AdType::OPEN_AD);
  openAd->Show();
  return true;
}

void AdController::ShowAdIfAvailable() {
  if (ShowOpenAd(true)) return;
  AdConstants::IsAdWasShowing = false;  // this occasion used up the mark
  if (!openAd) RequestAndLoadOpenAd();
}

void AdController::ShowAppOpenAdAtFirstTimeIfAvailable() {
  if (SkipWhileBusy(AdType::OPEN_AD)) return;
  if (ShowOpenAd(false)) return;
  AdConstants::IsAdWasShowing = false;
  if (!openAd) RequestAppOpenAtStartOfGame();
}

// ---- callbacks ------------------------------------------------------------------------

void AdController::Callback_OpenAdAdShowing() {
  if (showLogs) log().Info("------ SHOWING OPEN AD -------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("OPEN AD");
}

void AdController::Callback_OpenAdShowingFailed() {
  if (showLogs) log().Info("------ SHOWING FAILED OPEN AD -------");
  isOpenAdBeingRequested = false;
  OffScreen(AdType::OPEN_AD);
  focusReturnOwed_ = false;
  openAdShown_ = 0;
  ForgetOpenAd();
  RequestAndLoadOpenAd();
}

void AdController::Callback_OpenAdClosed() {
  if (showLogs) log().Info("------ CLOSED OPEN AD -------");
  isOpenAdBeingRequested = false;
  OffScreen(AdType::OPEN_AD);
  AdConstants::IsAdWasShowing = false;
  openAdShown_ = 0;
  ForgetOpenAd();
  RequestAndLoadOpenAd();
}

void AdController::CallBack_OpenAdPaidEvent(const PaidImpression& paid) {
  log().Info("------ PAID EVENT OPEN AD -------");
  ReportPaid("OPEN_AD", paid);
}

// ---- focus ----------------------------------------------------------------------------

void AdController::OnApplicationFocus(bool focused) {
  if (!IsInstance()) return;
  if (!focused) {
    log().Info("=============== GAME PAUSED ===================");
    return;
  }
  log().Info("=============== GAME UNPAUSED ===================");
  if (rewardMethod == RewardsMethod::OnAppResume && AdConstants::isRewardedAdClosed) QueueRewardDecision();
  // The return a full-screen ad causes is the one occasion its mark skips, whether it comes
  // before or after the ad's closed callback.
  const bool owed = std::exchange(focusReturnOwed_, false);
  if (!RemoteSwitch("AppOpen_Ad_Active")) return;
  if (owed) {
    AdConstants::IsAdWasShowing = false;
    if (!openAd && canShowAds) RequestAndLoadOpenAd();
    return;
  }
  ShowAd(AdType::OPEN_AD);
}

}  // namespace zorv

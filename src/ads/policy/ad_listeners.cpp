/*
 * Holds the storage of the static ad-event lists and the one routine that empties them all. The
 * lists belong to the process and not to a scene or an engine, so subscribers would otherwise
 * carry over from one use to the next. A static initializer at the end hands the clearing routine
 * to ProcessStatics.
 */
#include "ads/policy/ad_listeners.h"

#include "platform/engine/process_statics.h"

namespace zorv {

// These are defined ahead of the registration at the bottom. Objects in one source file are
// initialized from top to bottom, so every list exists before the clearing routine is handed over.
AdListeners::rewardedVideoWatched AdListeners::gaveRewardMethod;
AdListeners::cancelRewardedAd AdListeners::cancelRewardedAdMethod;
AdListeners::NoRewardedAd AdListeners::noRewardedVideoMethod;
// PluginCallbacksTest does not subscribe to this list, nor to onFirebaseRemoteConfigSuccess.
AdListeners::AdsLoadingUI AdListeners::adsLoadingUIMethod;
AdListeners::LoadNextScene AdListeners::loadNextScene;
AdListeners::reviewDialog AdListeners::reviewDialogMethod;
AdListeners::FirebaseRemoteConfig AdListeners::onFirebaseRemoteConfigSuccess;
AdListeners::staticAdLoad AdListeners::staticAdLoadMethod;
AdListeners::staticAdLoadFailed AdListeners::staticAdLoadFailedMethod;
AdListeners::staticAdShowing AdListeners::staticAdShowingMethod;
AdListeners::staticAdShowingFailed AdListeners::staticAdShowingFailedMethod;
AdListeners::staticAdClosed AdListeners::staticAdClosedMethod;
AdListeners::videoAdLoad AdListeners::videoAdLoadMethod;
AdListeners::videoAdLoadFailed AdListeners::videoAdLoadFailedMethod;
AdListeners::videoAdShowing AdListeners::videoAdShowingMethod;
AdListeners::videoAdShowingFailed AdListeners::videoAdShowingFailedMethod;
AdListeners::videoAdClosed AdListeners::videoAdClosedMethod;
// The two rewarded formats have load and show lists but no closed list, unlike the static and
// video formats above.
AdListeners::rewardedAdLoad AdListeners::rewardedAdLoadMethod;
AdListeners::rewardedAdLoadFailed AdListeners::rewardedAdLoadFailedMethod;
AdListeners::rewardedAdShowing AdListeners::rewardedAdShowingMethod;
AdListeners::rewardedAdShowingFailed AdListeners::rewardedAdShowingFailedMethod;
AdListeners::rewardedInterstitialAdLoad AdListeners::rewardedInterstitialAdLoadMethod;
AdListeners::rewardedInterstitialAdLoadFailed AdListeners::rewardedInterstitialAdLoadFailedMethod;
AdListeners::rewardedInterstitialAdShowing AdListeners::rewardedInterstitialAdShowingMethod;
AdListeners::rewardedInterstitialAdShowingFailed AdListeners::rewardedInterstitialAdShowingFailedMethod;
AdListeners::bannerLoadingSuccessful AdListeners::bannerLoadingSuccessfulMethod;
AdListeners::bannerLoadingFailed AdListeners::bannerLoadingFailedMethod;
AdListeners::adaptiveBannerLoadingSuccessful AdListeners::adaptiveBannerLoadingSuccessfulMethod;
AdListeners::adaptiveBannerLoadingFailed AdListeners::adaptiveBannerLoadingFailedMethod;
AdListeners::nativeBannerLoadingFailed AdListeners::nativeBannerLoadingFailedMethod;
AdListeners::nativeBannerShow AdListeners::nativeBannerShowMethod;

// Drops the subscribers of every list, whoever owns them. A component that is still enabled hears
// nothing more until it subscribes again. A new list needs a definition above and a line here, or
// its subscribers survive the clearing.
void AdListeners::ClearAll() {
  gaveRewardMethod.Clear();
  cancelRewardedAdMethod.Clear();
  noRewardedVideoMethod.Clear();
  adsLoadingUIMethod.Clear();
  loadNextScene.Clear();
  reviewDialogMethod.Clear();
  onFirebaseRemoteConfigSuccess.Clear();
  staticAdLoadMethod.Clear();
  staticAdLoadFailedMethod.Clear();
  staticAdShowingMethod.Clear();
  staticAdShowingFailedMethod.Clear();
  staticAdClosedMethod.Clear();
  videoAdLoadMethod.Clear();
  videoAdLoadFailedMethod.Clear();
  videoAdShowingMethod.Clear();
  videoAdShowingFailedMethod.Clear();
  videoAdClosedMethod.Clear();
  rewardedAdLoadMethod.Clear();
  rewardedAdLoadFailedMethod.Clear();
  rewardedAdShowingMethod.Clear();
  rewardedAdShowingFailedMethod.Clear();
  rewardedInterstitialAdLoadMethod.Clear();
  rewardedInterstitialAdLoadFailedMethod.Clear();
  rewardedInterstitialAdShowingMethod.Clear();
  rewardedInterstitialAdShowingFailedMethod.Clear();
  bannerLoadingSuccessfulMethod.Clear();
  bannerLoadingFailedMethod.Clear();
  adaptiveBannerLoadingSuccessfulMethod.Clear();
  adaptiveBannerLoadingFailedMethod.Clear();
  nativeBannerLoadingFailedMethod.Clear();
  nativeBannerShowMethod.Clear();
}

namespace {
// The stored value is not read here; the variable exists so that the call runs during static
// initialization. Register must therefore work before main starts. The lambda captures nothing,
// since the lists are static.
const bool kStaticsRegistered = ProcessStatics::Register([] { AdListeners::ClearAll(); });
}  // namespace

}  // namespace zorv

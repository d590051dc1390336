/*
 * Defines the storage of the notification lists and the two operations that must cover all of
 * them: emptying them and counting their subscribers. Both are handed to ProcessStatics, so a new
 * process starts with no subscribers and a state dump can show whether any were left. Nothing here
 * subscribes or invokes; that happens through the struct's members. The definitions, ClearAll and
 * Subscriptions each name every list by hand, so they have to be kept in step.
 */
#include "ad_policy/ad_listeners.h"

#include <string>

#include "platform/engine/process_statics.h"

namespace zorv {

// The list types are aliases, and all but FirebaseRemoteConfig name the same ListenerList type.
// The compiler therefore accepts a definition written with the wrong alias, and only the member
// name ties it to its declaration.
AdListeners::rewardedVideoWatched AdListeners::gaveRewardMethod;
AdListeners::cancelRewardedAd AdListeners::cancelRewardedAdMethod;
AdListeners::NoRewardedAd AdListeners::noRewardedVideoMethod;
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

// Covers all 31 lists. A list added to the struct but forgotten here still compiles, and its
// subscribers from the previous engine would then be called in the next one, possibly for objects
// that are gone.
void AdListeners::ClearAll() {
  gaveRewardMethod.Clear();
  cancelRewardedAdMethod.Clear();
  noRewardedVideoMethod.Clear();
  adsLoadingUIMethod.Clear();
  loadNextScene.Clear();
  reviewDialogMethod.Clear();
  // The one list whose subscribers take an argument; clearing it works like the others.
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
// Subscribers across every list, live or gone: all zero in a new process.
std::size_t Subscriptions() {
  // Takes the lists by reference, so none is copied, and adds their counts with a fold expression.
  // Being generic, it accepts the list with the RemoteValues signature beside the plain ones. With
  // two subscribers on one list, one on another and none elsewhere, the result is 3.
  const auto count = [](const auto&... lists) { return (lists.Count() + ...); };
  using L = AdListeners;
  // A list left out of this call would hide its leftovers: the dump could read 0 while that list
  // still holds subscribers.
  return count(L::gaveRewardMethod, L::cancelRewardedAdMethod, L::noRewardedVideoMethod, L::adsLoadingUIMethod,
               L::loadNextScene, L::reviewDialogMethod, L::onFirebaseRemoteConfigSuccess, L::staticAdLoadMethod,
               L::staticAdLoadFailedMethod, L::staticAdShowingMethod, L::staticAdShowingFailedMethod,
               L::staticAdClosedMethod, L::videoAdLoadMethod, L::videoAdLoadFailedMethod, L::videoAdShowingMethod,
               L::videoAdShowingFailedMethod, L::videoAdClosedMethod, L::rewardedAdLoadMethod,
               L::rewardedAdLoadFailedMethod, L::rewardedAdShowingMethod, L::rewardedAdShowingFailedMethod,
               L::rewardedInterstitialAdLoadMethod, L::rewardedInterstitialAdLoadFailedMethod,
               L::rewardedInterstitialAdShowingMethod, L::rewardedInterstitialAdShowingFailedMethod,
               L::bannerLoadingSuccessfulMethod, L::bannerLoadingFailedMethod, L::adaptiveBannerLoadingSuccessfulMethod,
               L::adaptiveBannerLoadingFailedMethod, L::nativeBannerLoadingFailedMethod, L::nativeBannerShowMethod);
}

// The lists above are defined earlier in the same source, so they are constructed before this
// registration runs. After ClearAll the description should read "AdListeners subscriptions 0"; any
// other number in a new process points to a list that was not emptied or to a subscription made
// since.
const bool kStaticsRegistered = ProcessStatics::Register(
    [] { AdListeners::ClearAll(); }, [] { return "AdListeners subscriptions " + std::to_string(Subscriptions()); });
}  // namespace

}  // namespace zorv

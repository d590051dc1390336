/*
 * Lets ad events reach game code without either side knowing the other: code subscribes to a list,
 * and whoever sees the event calls the matching static invoker. Each event has three parts, an
 * alias for its type, a static list and an invoker, and their names do not always match.
 * Everything is static, so the lists outlive the objects that subscribe. Subscribers therefore
 * remove themselves, as AdController does in OnDisable, and ClearAll removes whatever is left when
 * a new process begins.
 */
#pragma once
// The ad controller's notification lists. They live for the process (a new Engine empties
// them) and sit below the controller, which names them as its own.
#include <map>
#include <string>

#include "platform/engine/listener_list.h"

namespace zorv {

// The remote values last read, key to value.
using RemoteValues = std::map<std::string, std::string>;

// A new event needs its alias, list and invoker here, its definition in the source, and an entry
// in both ClearAll and the subscription count. Forgetting either of the last two gives no compile
// error.
struct AdListeners {
  // Notification types.
  using rewardedVideoWatched = ListenerList<void()>;
  using cancelRewardedAd = ListenerList<void()>;
  using NoRewardedAd = ListenerList<void()>;
  using AdsLoadingUI = ListenerList<void()>;
  using LoadNextScene = ListenerList<void()>;
  using reviewDialog = ListenerList<void()>;
  using FirebaseRemoteConfig = ListenerList<void(const RemoteValues&)>;
  using staticAdLoad = ListenerList<void()>;
  using staticAdLoadFailed = ListenerList<void()>;
  using staticAdShowing = ListenerList<void()>;
  using staticAdShowingFailed = ListenerList<void()>;
  using staticAdClosed = ListenerList<void()>;
  using videoAdLoad = ListenerList<void()>;
  using videoAdLoadFailed = ListenerList<void()>;
  using videoAdShowing = ListenerList<void()>;
  using videoAdShowingFailed = ListenerList<void()>;
  using videoAdClosed = ListenerList<void()>;
  using rewardedAdLoad = ListenerList<void()>;
  using rewardedAdLoadFailed = ListenerList<void()>;
  using rewardedAdShowing = ListenerList<void()>;
  using rewardedAdShowingFailed = ListenerList<void()>;
  using rewardedInterstitialAdLoad = ListenerList<void()>;
  using rewardedInterstitialAdLoadFailed = ListenerList<void()>;
  using rewardedInterstitialAdShowing = ListenerList<void()>;
  using rewardedInterstitialAdShowingFailed = ListenerList<void()>;
  using bannerLoadingSuccessful = ListenerList<void()>;
  using bannerLoadingFailed = ListenerList<void()>;
  using adaptiveBannerLoadingSuccessful = ListenerList<void()>;
  using adaptiveBannerLoadingFailed = ListenerList<void()>;
  using nativeBannerLoadingFailed = ListenerList<void()>;
  using nativeBannerShow = ListenerList<void()>;

  // The lists.
  static rewardedVideoWatched gaveRewardMethod;
  static cancelRewardedAd cancelRewardedAdMethod;
  static NoRewardedAd noRewardedVideoMethod;
  // Invoked by DestroyAdsLoadingUI. The ad controller subscribes its OnAdLoadingComplete here
  // while enabled, so the event marks the end of the loading display, not its start.
  static AdsLoadingUI adsLoadingUIMethod;
  // Invoked when the ad controller first initialises, before it tests the connection or starts the
  // SDK, so subscribers do not wait for ads.
  static LoadNextScene loadNextScene;
  // Invoked by the controller's rate prompt, which first checks that the rate switch is still on
  // and removes the native banner.
  static reviewDialog reviewDialogMethod;
  // Carries the remote values to its subscribers, unlike the other lists, which only signal that
  // something happened.
  static FirebaseRemoteConfig onFirebaseRemoteConfigSuccess;
  // The static and video families have five events each: loaded, load failed, showing, showing
  // failed and closed.
  static staticAdLoad staticAdLoadMethod;
  static staticAdLoadFailed staticAdLoadFailedMethod;
  static staticAdShowing staticAdShowingMethod;
  static staticAdShowingFailed staticAdShowingFailedMethod;
  static staticAdClosed staticAdClosedMethod;
  static videoAdLoad videoAdLoadMethod;
  static videoAdLoadFailed videoAdLoadFailedMethod;
  static videoAdShowing videoAdShowingMethod;
  static videoAdShowingFailed videoAdShowingFailedMethod;
  static videoAdClosed videoAdClosedMethod;
  // The two rewarded families have no closed event, so code that waits for the end of a rewarded
  // ad cannot learn it from these four lists.
  static rewardedAdLoad rewardedAdLoadMethod;
  static rewardedAdLoadFailed rewardedAdLoadFailedMethod;
  static rewardedAdShowing rewardedAdShowingMethod;
  static rewardedAdShowingFailed rewardedAdShowingFailedMethod;
  static rewardedInterstitialAdLoad rewardedInterstitialAdLoadMethod;
  static rewardedInterstitialAdLoadFailed rewardedInterstitialAdLoadFailedMethod;
  static rewardedInterstitialAdShowing rewardedInterstitialAdShowingMethod;
  static rewardedInterstitialAdShowingFailed rewardedInterstitialAdShowingFailedMethod;
  // The standard and adaptive banners report only whether loading worked; there is no event for
  // their showing or removal.
  static bannerLoadingSuccessful bannerLoadingSuccessfulMethod;
  static bannerLoadingFailed bannerLoadingFailedMethod;
  static adaptiveBannerLoadingSuccessful adaptiveBannerLoadingSuccessfulMethod;
  static adaptiveBannerLoadingFailed adaptiveBannerLoadingFailedMethod;
  // The native banner differs from the other two: it reports a failed load and being shown, but
  // has no event for a successful load.
  static nativeBannerLoadingFailed nativeBannerLoadingFailedMethod;
  static nativeBannerShow nativeBannerShowMethod;

  // Invokers: each calls its list's subscribers in order.
  static void GaveReward() { gaveRewardMethod.Invoke(); }
  // The invokers add no checks and keep no record that they were called, so code that subscribes
  // after an event has fired is not told about it.
  static void CancelRewardedAd() { cancelRewardedAdMethod.Invoke(); }
  static void NoReward() { noRewardedVideoMethod.Invoke(); }
  static void DestroyAdsLoadingUI() { adsLoadingUIMethod.Invoke(); }
  // Named with the suffix that the lists usually carry, because the list itself is already called
  // loadNextScene.
  static void LoadNextSceneMethod() { loadNextScene.Invoke(); }
  // Tells the subscribers without looking at the rate switch; AdController::PromptRateMenu does
  // that check before calling it.
  static void PromptRateMenu() { reviewDialogMethod.Invoke(); }
  // The map is passed by reference and belongs to the caller, so a subscriber that needs the
  // values after its call returns has to copy them.
  static void FirebaseRemoteConfigSuccess(const RemoteValues& values) { onFirebaseRemoteConfigSuccess.Invoke(values); }
  static void StaticAdLoaded() { staticAdLoadMethod.Invoke(); }
  static void StaticAdLoadFailed() { staticAdLoadFailedMethod.Invoke(); }
  static void StaticAdShowing() { staticAdShowingMethod.Invoke(); }
  static void StaticAdShowingFailed() { staticAdShowingFailedMethod.Invoke(); }
  static void StaticAdClosed() { staticAdClosedMethod.Invoke(); }
  static void VideoAdLoaded() { videoAdLoadMethod.Invoke(); }
  static void VideoAdLoadFailed() { videoAdLoadFailedMethod.Invoke(); }
  static void VideoAdShowing() { videoAdShowingMethod.Invoke(); }
  static void VideoAdShowingFailed() { videoAdShowingFailedMethod.Invoke(); }
  static void VideoAdClosed() { videoAdClosedMethod.Invoke(); }
  static void RewardedAdLoaded() { rewardedAdLoadMethod.Invoke(); }
  static void RewardedAdLoadFailed() { rewardedAdLoadFailedMethod.Invoke(); }
  static void RewardedAdShowing() { rewardedAdShowingMethod.Invoke(); }
  static void RewardedAdShowingFailed() { rewardedAdShowingFailedMethod.Invoke(); }
  static void RewardedInterstitialAdLoaded() { rewardedInterstitialAdLoadMethod.Invoke(); }
  static void RewardedInterstitialAdLoadFailed() { rewardedInterstitialAdLoadFailedMethod.Invoke(); }
  static void RewardedInterstitialAdShowing() { rewardedInterstitialAdShowingMethod.Invoke(); }
  static void RewardedInterstitialAdShowingFailed() { rewardedInterstitialAdShowingFailedMethod.Invoke(); }
  static void BannerAdLoadingSuccessful() { bannerLoadingSuccessfulMethod.Invoke(); }
  static void BannerLoadingFailed() { bannerLoadingFailedMethod.Invoke(); }
  static void AdaptiveBannerAdLoadingSuccessful() { adaptiveBannerLoadingSuccessfulMethod.Invoke(); }
  static void AdaptiveBannerLoadingFailed() { adaptiveBannerLoadingFailedMethod.Invoke(); }
  static void NativeBannerLoadingFailed() { nativeBannerLoadingFailedMethod.Invoke(); }
  static void NativeBannerShow() { nativeBannerShowMethod.Invoke(); }

  // Empties every list (a new process).
  static void ClearAll();
};

}  // namespace zorv

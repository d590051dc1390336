/*
 * Turns the ad lists' events into log lines and a few follow-up actions. One listener survives for
 * the whole run: creation settles which copy stays, enabling subscribes it to the static lists in
 * AdListeners, and disabling takes it off them again. An event then reaches its handler through a
 * small closure that holds the raw object pointer, so the subscriptions must not outlast the
 * component. Failed banner loads and the rate dialog lead back to the ad controller, which is
 * looked up again on each use and may be absent.
 */
#include "ads/plugin_callbacks_test.h"

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ads/ad_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/services/device_info.h"

namespace zorv {

namespace {

// Chooses between the two rate dialog templates. Upside-down portrait counts as portrait, and
// every other orientation takes the landscape template.
[[nodiscard]] bool IsPortrait(Engine& e) {
  const DeviceInfo* device = e.services().Find<DeviceInfo>();
  // Without a device service the orientation comes from a default ScreenProfile, so the dialog
  // still gets a template.
  const ScreenOrientation o = device ? device->Orientation() : ScreenProfile{}.orientation;
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

// A banner whose load failed goes, so the next show request starts a fresh load.
void DestroyFailedBanner(BannerAdTypes type) {
  // With no controller there is nothing to destroy and the failure has only been logged.
  if (auto ad = AdController::instance) ad->DestroyBannerAd(type);
}

}  // namespace

// Keeps a single listener alive. The copy being created looks for others and gives way, so the one
// that is already running keeps its subscriptions.
void PluginCallbacksTest::OnCreate() {
  // The controller's scene loaded again brings a second listener: one is enough.
  for (PluginCallbacksTest* other : engine().FindObjectsOfType<PluginCallbacksTest>(true)) {
    if (other != this) {
      // This removes the whole game object, not only the component, so anything else placed on the
      // same object goes with it. The return also keeps the copy from being marked as persistent
      // below.
      engine().Destroy(gameObject());
      return;
    }
  }
  // Reached only when no other listener was found. LoadScene below replaces the active scene, and
  // the listener has to outlive that to hear later events.
  engine().DontDestroyOnLoad(gameObject());
}

// Joins the lists with this component as the owner, which is the key OnDisable uses to leave them.
// A list added here needs its matching line there.
void PluginCallbacksTest::OnEnable() {
  if (gameObject().DestroyRequested()) return;  // a copy on its way out hears nothing
  using L = AdListeners;
  // Each closure captures the bare pointer and checks nothing when called, so it is valid only
  // while this component exists.
  L::gaveRewardMethod.Subscribe(*this, [this] { EarnedReward(); });
  // This handler changes the scene, so whoever raises the event should expect the active scene to
  // be replaced.
  L::loadNextScene.Subscribe(*this, [this] { LoadScene(); });
  L::noRewardedVideoMethod.Subscribe(*this, [this] { NoRewardedVideo(); });
  L::cancelRewardedAdMethod.Subscribe(*this, [this] { CancelRewardedAd(); });
  L::rewardedAdLoadMethod.Subscribe(*this, [this] { RewardedAdLoaded(); });
  L::rewardedAdLoadFailedMethod.Subscribe(*this, [this] { RewardedAdLoadFailed(); });
  L::rewardedAdShowingMethod.Subscribe(*this, [this] { ShowingRewardedAd(); });
  L::rewardedAdShowingFailedMethod.Subscribe(*this, [this] { ShowingFailedRewardedAd(); });
  L::rewardedInterstitialAdLoadMethod.Subscribe(*this, [this] { RewardedInterstitialAdLoaded(); });
  L::rewardedInterstitialAdLoadFailedMethod.Subscribe(*this, [this] { RewardedInterstitialAdLoadFailed(); });
  L::rewardedInterstitialAdShowingMethod.Subscribe(*this, [this] { ShowingInterstitialRewardedAd(); });
  L::rewardedInterstitialAdShowingFailedMethod.Subscribe(*this, [this] { ShowingFailedRewardedInterstitialAd(); });
  L::reviewDialogMethod.Subscribe(*this, [this] { promptReviewDialog(); });
  L::bannerLoadingSuccessfulMethod.Subscribe(*this, [this] { BannerAdLoadingSuccessful(); });
  // The three banner failure handlers do more than log: each removes the banner of its own type.
  L::bannerLoadingFailedMethod.Subscribe(*this, [this] { BannerAdFailedToLoad(); });
  L::adaptiveBannerLoadingSuccessfulMethod.Subscribe(*this, [this] { AdaptiveBannerAdLoadingSuccessful(); });
  L::adaptiveBannerLoadingFailedMethod.Subscribe(*this, [this] { AdaptiveBannerAdFailedToLoad(); });
  // The native format has no list named for a successful load; its show event is the one logged as
  // a success.
  L::nativeBannerShowMethod.Subscribe(*this, [this] { NativeBannerAdLoadingSuccessful(); });
  L::nativeBannerLoadingFailedMethod.Subscribe(*this, [this] { NativeBannerAdFailedToLoad(); });
  L::staticAdLoadMethod.Subscribe(*this, [this] { StaticAdLoaded(); });
  L::staticAdLoadFailedMethod.Subscribe(*this, [this] { StaticAdLoadFailed(); });
  L::staticAdShowingMethod.Subscribe(*this, [this] { StaticAdShowing(); });
  L::staticAdShowingFailedMethod.Subscribe(*this, [this] { StaticAdShowingFailed(); });
  L::staticAdClosedMethod.Subscribe(*this, [this] { StaticAdClosed(); });
  L::videoAdLoadMethod.Subscribe(*this, [this] { VideoAdLoaded(); });
  L::videoAdLoadFailedMethod.Subscribe(*this, [this] { VideoAdLoadFailed(); });
  L::videoAdShowingMethod.Subscribe(*this, [this] { VideoAdShowing(); });
  L::videoAdShowingFailedMethod.Subscribe(*this, [this] { VideoAdShowingFailed(); });
  L::videoAdClosedMethod.Subscribe(*this, [this] { VideoAdClosed(); });
}

// Mirrors OnEnable list by list. One left out would keep a closure pointing at this component
// after it is gone, and the next event would call into freed memory.
void PluginCallbacksTest::OnDisable() {
  // Every list joined above, so enabling again never doubles a handler.
  using L = AdListeners;
  L::gaveRewardMethod.Unsubscribe(*this);
  L::loadNextScene.Unsubscribe(*this);
  L::noRewardedVideoMethod.Unsubscribe(*this);
  L::cancelRewardedAdMethod.Unsubscribe(*this);
  L::rewardedAdLoadMethod.Unsubscribe(*this);
  L::rewardedAdLoadFailedMethod.Unsubscribe(*this);
  L::rewardedAdShowingMethod.Unsubscribe(*this);
  L::rewardedAdShowingFailedMethod.Unsubscribe(*this);
  L::rewardedInterstitialAdLoadMethod.Unsubscribe(*this);
  L::rewardedInterstitialAdLoadFailedMethod.Unsubscribe(*this);
  L::rewardedInterstitialAdShowingMethod.Unsubscribe(*this);
  L::rewardedInterstitialAdShowingFailedMethod.Unsubscribe(*this);
  L::reviewDialogMethod.Unsubscribe(*this);
  L::bannerLoadingSuccessfulMethod.Unsubscribe(*this);
  L::bannerLoadingFailedMethod.Unsubscribe(*this);
  L::adaptiveBannerLoadingSuccessfulMethod.Unsubscribe(*this);
  L::adaptiveBannerLoadingFailedMethod.Unsubscribe(*this);
  L::nativeBannerShowMethod.Unsubscribe(*this);
  L::nativeBannerLoadingFailedMethod.Unsubscribe(*this);
  L::staticAdLoadMethod.Unsubscribe(*this);
  L::staticAdLoadFailedMethod.Unsubscribe(*this);
  L::staticAdShowingMethod.Unsubscribe(*this);
  L::staticAdShowingFailedMethod.Unsubscribe(*this);
  L::staticAdClosedMethod.Unsubscribe(*this);
  L::videoAdLoadMethod.Unsubscribe(*this);
  L::videoAdLoadFailedMethod.Unsubscribe(*this);
  L::videoAdShowingMethod.Unsubscribe(*this);
  L::videoAdShowingFailedMethod.Unsubscribe(*this);
  L::videoAdClosedMethod.Unsubscribe(*this);
}

// Logs only when a controller exists and its showLogs is on, while the other logging handlers
// write regardless. Nothing is paid out here.
void PluginCallbacksTest::EarnedReward() {
  if (auto ad = AdController::instance; ad && ad->showLogs) log().Info("========== Earned Reward =================");
}

// Steps through the build order by index. When there is no following scene it leaves the active
// one in place without logging.
void PluginCallbacksTest::LoadScene() {
  Engine& e = engine();
  if (e.SceneCountInBuild() <= 1) return;
  // With three scenes, indices 0 to 2, an active index of 0 gives 1 and loads it, while an active
  // index of 2 gives 3 and is refused. A negative index, as for a scene that is not in the build,
  // gives 0 or less and is refused too, so the first scene is not loaded by mistake.
  const int next = e.BuildIndexOf(e.ActiveSceneName()) + 1;
  if (next <= 0 || next >= e.SceneCountInBuild()) return;
  e.LoadScene(next);
}

void PluginCallbacksTest::NoRewardedVideo() {
  log().Info(
      "=========================================================== PLUGIN No "
      "Rewards===========================================================");
}
void PluginCallbacksTest::CancelRewardedAd() { log().Info("========== Cancel Reward ================="); }
void PluginCallbacksTest::RewardedAdLoaded() { log().Info("rewarded ad loaded"); }
void PluginCallbacksTest::RewardedAdLoadFailed() { log().Info("Fail to load rewarded ad"); }
void PluginCallbacksTest::ShowingRewardedAd() { log().Info("Showing rewarded ad"); }
void PluginCallbacksTest::ShowingFailedRewardedAd() { log().Info("Showing Failed rewarded ad"); }
void PluginCallbacksTest::RewardedInterstitialAdLoaded() { log().Info("rewarded Interstitial ad loaded"); }
void PluginCallbacksTest::RewardedInterstitialAdLoadFailed() { log().Info("Fail to load rewarded Interstitial ad"); }
void PluginCallbacksTest::ShowingInterstitialRewardedAd() { log().Info("Showing rewarded Interstitial ad"); }
void PluginCallbacksTest::ShowingFailedRewardedInterstitialAd() {
  log().Info("Showing Failed rewarded Interstitial ad");
}

// Runs in a fixed order: the rating check, the dialog, then the native banner's removal. When the
// check says no, the banner stays as well.
void PluginCallbacksTest::promptReviewDialog() {
  if (!AdConstants::shouldDisplayRateMenu()) return;
  log().Info("Rate event called");
  Engine& e = engine();
  // A missing template is logged by the resources and the native banner still goes.
  (void)e.Instantiate(IsPortrait(e) ? kPortraitRateDialog : kLandscapeRateDialog);
  // Goes through the controller directly and not through DestroyFailedBanner, because no load has
  // failed here; the banner is cleared while the dialog is up.
  if (auto ad = AdController::instance) ad->DestroyBannerAd(BannerAdTypes::NATIVE);
}

void PluginCallbacksTest::BannerAdLoadingSuccessful() { log().Info("banner load successful"); }
// The type passed on must match the list this handler is subscribed to; a wrong one would remove
// another format's banner and leave the failed one in place.
void PluginCallbacksTest::BannerAdFailedToLoad() {
  log().Info("banner failed to load");
  DestroyFailedBanner(BannerAdTypes::BANNER);
}
void PluginCallbacksTest::AdaptiveBannerAdLoadingSuccessful() { log().Info("adaptive banner load successful"); }
void PluginCallbacksTest::AdaptiveBannerAdFailedToLoad() {
  log().Info("adaptive banner failed to load");
  DestroyFailedBanner(BannerAdTypes::ADAPTIVE);
}
void PluginCallbacksTest::NativeBannerAdLoadingSuccessful() { log().Info("native banner load successful"); }
void PluginCallbacksTest::NativeBannerAdFailedToLoad() {
  log().Info("native banner failed to load");
  DestroyFailedBanner(BannerAdTypes::NATIVE);
}

// The static and video handlers from here on only log, failures included. They start no new load
// and do not touch the controller.
void PluginCallbacksTest::StaticAdLoaded() { log().Info("static ad Loaded Successfully"); }
void PluginCallbacksTest::StaticAdLoadFailed() { log().Info("static ad Load Failed"); }
void PluginCallbacksTest::StaticAdShowing() { log().Info("static ad Showing Successfully"); }
void PluginCallbacksTest::StaticAdShowingFailed() { log().Info("static ad Showing Failed"); }
void PluginCallbacksTest::StaticAdClosed() { log().Info("static ad closed"); }
void PluginCallbacksTest::VideoAdLoaded() { log().Info("video ad Loaded Successfully"); }
void PluginCallbacksTest::VideoAdLoadFailed() { log().Info("video ad Load Failed"); }
void PluginCallbacksTest::VideoAdShowing() { log().Info("video ad Showing Successfully"); }
void PluginCallbacksTest::VideoAdShowingFailed() { log().Info("video ad Showing Failed"); }
void PluginCallbacksTest::VideoAdClosed() { log().Info("video ad closed"); }

void PluginCallbacksTest::ShowCrossPromotions() { log().Info("Show Customized Cross Promotion Here"); }

}  // namespace zorv

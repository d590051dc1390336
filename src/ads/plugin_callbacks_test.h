#pragma once
// The ad-event listener: a run-long component that listens to the ad controller's lists.
// Most handlers only log; three act: moving on to the next scene once the ads SDK start-up
// has run, removing a banner whose load failed, and opening the rate dialog.
#include "platform/engine/component.h"

namespace zorv {

class PluginCallbacksTest : public Component {
 public:
  // The rate dialog's two templates, by screen orientation.
  static constexpr const char* kPortraitRateDialog = "PotraitNativeAndroidRateDialogMenu";
  static constexpr const char* kLandscapeRateDialog = "NativeAndroidRateDialogMenu";

  void EarnedReward();
  // Loads the scene that follows the active one in the build, when there is one.
  void LoadScene();
  void NoRewardedVideo();
  void CancelRewardedAd();
  void RewardedAdLoaded();
  void RewardedAdLoadFailed();
  void ShowingRewardedAd();
  void ShowingFailedRewardedAd();
  void RewardedInterstitialAdLoaded();
  void RewardedInterstitialAdLoadFailed();
  void ShowingInterstitialRewardedAd();
  void ShowingFailedRewardedInterstitialAd();
  // Opens the rate dialog unless the game was rated.
  void promptReviewDialog();
  void BannerAdLoadingSuccessful();
  void BannerAdFailedToLoad();
  void AdaptiveBannerAdLoadingSuccessful();
  void AdaptiveBannerAdFailedToLoad();
  void NativeBannerAdLoadingSuccessful();
  void NativeBannerAdFailedToLoad();
  void StaticAdLoaded();
  void StaticAdLoadFailed();
  void StaticAdShowing();
  void StaticAdShowingFailed();
  void StaticAdClosed();
  void VideoAdLoaded();
  void VideoAdLoadFailed();
  void VideoAdShowing();
  void VideoAdShowingFailed();
  void VideoAdClosed();
  // Offered to scene bindings; subscribed to nothing.
  void ShowCrossPromotions();

 private:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace zorv

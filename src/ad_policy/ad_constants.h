#pragma once
// The process-wide ad policy: which formats may be requested, the device's low-end and
// ad-limit marks, the connectivity verdict, rewarded alternation, and the persisted ads, rate
// and cross-promotion switches. Every field starts at its initial value in each new process
// (a new Engine); nothing here is persisted except through the three switches' keys.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ad_policy/ads_control.h"

namespace zorv {

struct AdConstants {
  enum class States : std::int32_t {
    OnGameOver = 0,
    OnPlaying = 1,
    OnBecomeActive = 2,
    OnPause = 3,
    OnMainMenu = 4,
    OnMoreGames = 5,
    OnHalfSummaryMenu = 6,
    Default = 7,
    OnRewarded = 8,
    OnRewardedInterstitial = 9,
  };
  enum class RewardedAdsShowState : std::int32_t { None = 0, Rewarded = 1, RewardedInterstitial = 2 };

  static States currentState;
  static RewardedAdsShowState previousRewardedAdShown;
  static bool isInternetAvaialble;
  static bool isInternetBeingChecked;
  static bool isLowEndDevice;
  static bool limitAds;
  static bool showBannerAd;
  static bool showAdaptiveBannerAd;
  static bool showNativeBannerAd;
  static bool showStaticAd;
  static bool showInterstitialAd;
  static bool showRewardedAd;
  static bool showRewardedInterstitialAd;
  static bool showAppOpenAd;
  static bool sawRewarded;
  static bool isRewardedAdClosed;
  static bool IsAdWasShowing;
  static std::int32_t maxTryForInternet;
  static std::int32_t curTryForInternet;

  // Set by the ad controller while it lives: removes its standard banner when ads are turned
  // off or the game has been rated. Empty without a controller.
  static std::function<void()> destroyStandardBanner;

  // The connectivity verdict is positive and the platform reports a network.
  [[nodiscard]] static bool GetInternetStatus();
  // The platform reports the network reachable (mobile data or Wi-Fi).
  [[nodiscard]] static bool isInternetReachable();

  [[nodiscard]] static bool shouldDisplayAds();
  static void disableAds();
  static void EnableAds();
  [[nodiscard]] static bool shouldDisplayRateMenu();
  static void userHasRatedApp();
  [[nodiscard]] static bool shouldDisplayCPMenu();

  // Whether a package is installed (exact, case-sensitive name). A failing platform query is
  // logged and answers false.
  [[nodiscard]] static bool checkPackageAppIsPresent(std::string_view package);
  [[nodiscard]] static bool IsCurrentPackageAvailable(std::string_view packageName);

  // "<color=red><b>text</b></color>": rich-text markup for the log.
  [[nodiscard]] static std::string Colorize(std::string_view text, std::string_view color, bool bold);
  // Turns the automatic memory collector on and asks for one full collection now.
  static void EnableGC();

  // Copies a record's eight switches onto the show flags.
  static void ApplyAdsControl(const AdsControl& control) noexcept;
  // The show flags as a record.
  [[nodiscard]] static AdsControl CurrentAdsControl() noexcept;

  // Back to the initial values (a new process).
  static void Reset();
};

}  // namespace zorv

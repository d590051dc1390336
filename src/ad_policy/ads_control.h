#pragma once
// One switch per ad format, as the device-settings document carries them (the field names
// are the document's keys). A new record allows nothing.
namespace zorv {

struct AdsControl {
  bool banner = false;
  bool adaptiveBanner = false;
  bool native = false;
  bool staticAd = false;
  bool interstitialAd = false;
  bool RewardedAd = false;
  bool RewardedInterstitialAd = false;
  bool appOpenAd = false;

  bool operator==(const AdsControl&) const = default;
};

}  // namespace zorv

/*
 * Holds the ad policy's process-wide state and answers the questions the ad layer asks of it. The
 * fields are plain statics with no lock around them, while the persisted switches go through the
 * current engine's progress store and device questions through its services, so those calls need a
 * live engine. Registration with ProcessStatics ties Reset to the start of a new process and
 * supplies a one-line dump of the state. The show flags travel as one AdsControl record in both
 * directions, and Reset uses the same path.
 */
#include "ad_policy/ad_constants.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ad_policy/ad_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/engine/managed_heap.h"
#include "platform/engine/process_statics.h"
#include "platform/services/device_info.h"
#include "platform/services/progress_store.h"

namespace zorv {

// These initial values are repeated in Reset, so a changed default has to be changed in both
// places; otherwise the first engine and later ones start differently.
AdConstants::States AdConstants::currentState = AdConstants::States::OnGameOver;
AdConstants::RewardedAdsShowState AdConstants::previousRewardedAdShown = AdConstants::RewardedAdsShowState::None;
bool AdConstants::isInternetAvaialble = false;
bool AdConstants::isInternetBeingChecked = false;
bool AdConstants::isLowEndDevice = false;
bool AdConstants::limitAds = false;
bool AdConstants::showBannerAd = true;
bool AdConstants::showAdaptiveBannerAd = true;
bool AdConstants::showNativeBannerAd = true;
bool AdConstants::showStaticAd = true;
bool AdConstants::showInterstitialAd = true;
bool AdConstants::showRewardedAd = true;
bool AdConstants::showRewardedInterstitialAd = true;
bool AdConstants::showAppOpenAd = true;
bool AdConstants::sawRewarded = false;
bool AdConstants::isRewardedAdClosed = false;
bool AdConstants::IsAdWasShowing = false;
std::int32_t AdConstants::maxTryForInternet = 3;
std::int32_t AdConstants::curTryForInternet = 0;
std::function<void()> AdConstants::destroyStandardBanner;

namespace {
// The first function restores the fields and the second describes them. The fields are defined
// above in the same source, so they are initialised before this registration runs.
const bool kStaticsRegistered = ProcessStatics::Register(
    [] { AdConstants::Reset(); },
    [] {
      using A = AdConstants;
      std::string text = "AdConstants";
      text += " state " + std::to_string(static_cast<int>(A::currentState));
      text += " previousRewarded " + std::to_string(static_cast<int>(A::previousRewardedAdShown));
      const bool flags[] = {A::isInternetAvaialble,
                            A::isInternetBeingChecked,
                            A::isLowEndDevice,
                            A::limitAds,
                            A::showBannerAd,
                            A::showAdaptiveBannerAd,
                            A::showNativeBannerAd,
                            A::showStaticAd,
                            A::showInterstitialAd,
                            A::showRewardedAd,
                            A::showRewardedInterstitialAd,
                            A::showAppOpenAd,
                            A::sawRewarded,
                            A::isRewardedAdClosed,
                            A::IsAdWasShowing};
      text += " flags ";
      // One digit per flag, in the order of the array. Right after Reset this gives
      // 000011111111000: four marks off, eight formats on, three rewarded and showing marks off.
      for (bool f : flags) text += f ? '1' : '0';
      text += " tries " + std::to_string(A::curTryForInternet) + "/" + std::to_string(A::maxTryForInternet);
      text += A::destroyStandardBanner ? " banner hook set" : " no banner hook";
      return text;
    });

// A key that was never stored reads as 1, so each switch is on until something turns it off. Only
// the value 1 counts as on; a stored 0 or 2 answers false.
bool SwitchOn(const char* key) {
  Engine* engine = Engine::Current();
  ZORV_GUARD(engine != nullptr, true);
  return engine->store().GetInt(key, 1) == 1;
}

// Flushes straight after the write, so the choice does not wait for some later save.
void StoreSwitch(const char* key, int value) {
  Engine* engine = Engine::Current();
  ZORV_GUARD(engine != nullptr);
  engine->store().SetInt(key, value);
  engine->store().Flush();
}

// The hook is empty while no controller has set it, and calling an empty std::function throws,
// hence the test.
void RemoveStandardBanner() {
  if (AdConstants::destroyStandardBanner) AdConstants::destroyStandardBanner();
}
}  // namespace

void AdConstants::Reset() {
  currentState = States::OnGameOver;
  previousRewardedAdShown = RewardedAdsShowState::None;
  isInternetAvaialble = false;
  isInternetBeingChecked = false;
  isLowEndDevice = false;
  limitAds = false;
  // Goes through ApplyAdsControl with eight explicit trues, because a default AdsControl has every
  // format off.
  ApplyAdsControl({true, true, true, true, true, true, true, true});
  sawRewarded = false;
  isRewardedAdClosed = false;
  IsAdWasShowing = false;
  maxTryForInternet = 3;
  curTryForInternet = 0;
  destroyStandardBanner = nullptr;
}

// The stored verdict is tested first, so the platform is not asked until some check has set it.
// The second test catches a network lost since that verdict.
bool AdConstants::GetInternetStatus() { return isInternetAvaialble && isInternetReachable(); }

bool AdConstants::isInternetReachable() {
  Engine* engine = Engine::Current();
  ZORV_GUARD(engine != nullptr, false);
  // An engine without a DeviceInfo service counts as offline.
  const DeviceInfo* device = engine->services().Find<DeviceInfo>();
  return device != nullptr && device->NetworkReachable();
}

bool AdConstants::shouldDisplayAds() { return SwitchOn(adkeys::kAdsKey); }

// The switch is stored before the banner goes, so code run by the hook already sees ads as off.
// EnableAds only stores the switch and puts no banner back.
void AdConstants::disableAds() {
  StoreSwitch(adkeys::kAdsKey, 0);
  RemoveStandardBanner();
}

void AdConstants::EnableAds() { StoreSwitch(adkeys::kAdsKey, 1); }

bool AdConstants::shouldDisplayRateMenu() { return SwitchOn(adkeys::kRateKey); }

void AdConstants::userHasRatedApp() {
  StoreSwitch(adkeys::kRateKey, 0);
  RemoveStandardBanner();
}

bool AdConstants::shouldDisplayCPMenu() { return SwitchOn(adkeys::kCpMenu); }

bool AdConstants::checkPackageAppIsPresent(std::string_view package) {
  Engine* engine = Engine::Current();
  ZORV_GUARD(engine != nullptr, false);
  const DeviceInfo* device = engine->services().Find<DeviceInfo>();
  ZORV_GUARD(device != nullptr, false);
  // Stays empty when the query throws, so an exception ends in the same warning and false answer
  // as a query that yields no list. An empty list is different: it is a valid answer and gives
  // false without a warning.
  std::optional<std::vector<std::string>> packages;
  try {
    packages = device->InstalledPackages();
  } catch (const std::exception&) {
    ReportException(engine->log(), "AdConstants::checkPackageAppIsPresent");
  }
  // The platform's package manager is outside our hands; a failing query means "not found".
  if (!packages) {
    engine->log().Warning("installed-package query failed; treating " + std::string(package) + " as not installed");
    return false;
  }
  for (const std::string& name : *packages)
    if (name == package) return true;
  return false;
}

bool AdConstants::IsCurrentPackageAvailable(std::string_view packageName) {
  return checkPackageAppIsPresent(packageName);
}

// The bold pair opens inside the colour pair and closes before it, so the markup nests properly.
// Without bold, only the colour pair surrounds the text.
std::string AdConstants::Colorize(std::string_view text, std::string_view color, bool bold) {
  std::string out = "<color=";
  out += color;
  out += ">";
  if (bold) out += "<b>";
  out += text;
  if (bold) out += "</b>";
  out += "</color>";
  return out;
}

void AdConstants::EnableGC() {
  Engine* engine = Engine::Current();
  ZORV_GUARD(engine != nullptr);
  // Creates the heap service if nothing has asked for it yet, so the setting is kept even on a
  // first call.
  ManagedHeap& heap = engine->services().GetOrCreate<ManagedHeap>();
  heap.SetAutomaticCollection(true);
  heap.Collect();
}

// Replaces all eight flags at once; a field left at its default in the record turns that format
// off.
void AdConstants::ApplyAdsControl(const AdsControl& c) noexcept {
  showBannerAd = c.banner;
  showAdaptiveBannerAd = c.adaptiveBanner;
  showNativeBannerAd = c.native;
  showStaticAd = c.staticAd;
  showInterstitialAd = c.interstitialAd;
  showRewardedAd = c.RewardedAd;
  showRewardedInterstitialAd = c.RewardedInterstitialAd;
  showAppOpenAd = c.appOpenAd;
}

AdsControl AdConstants::CurrentAdsControl() noexcept {
  // The values are matched to AdsControl by position, and all are bool, so reordering the record's
  // fields would swap switches without a compile error.
  return {showBannerAd,       showAdaptiveBannerAd, showNativeBannerAd,         showStaticAd,
          showInterstitialAd, showRewardedAd,       showRewardedInterstitialAd, showAppOpenAd};
}

}  // namespace zorv

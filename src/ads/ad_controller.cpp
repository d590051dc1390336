// The controller's lifecycle and start-up, and what the format families share: each full-screen
// object's number, the paid reports, the screens' one entry (ShowAd), one full-screen ad at a
// time and the cross-promotion fallback; and the rate prompt.
#include "ads/ad_controller.h"

#include <string>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "device/connection_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/services/device_info.h"
#include "platform/world/screen.h"

namespace zorv {

// A controller that fails the claim stops before it makes banners or settings, and the IsInstance
// checks in OnEnable, OnDisable and OnStart keep it idle from then on.
void AdController::OnCreate() {
  if (!ClaimInstance(Active_DontdestroyOnLoad)) return;
  self_ = HandleAs<AdController>();
  mainQueue_ = &engine().services().GetOrCreate<MainThreadQueue>();
  SetUpBanners();
  // The settings object is created as a child of the controller's own. If it or its manager is
  // missing, remoteDeviceSettings is not assigned here, so InitializeAdmob tests it before use.
  if (GameObject* settings = engine().Instantiate("RemoteDeviceSettings", &gameObject())) {
    if (auto* manager = settings->GetComponent<DeviceSettingsManager>())
      remoteDeviceSettings = manager->HandleAs<DeviceSettingsManager>();
  }
}

void AdController::OnEnable() {
  if (!IsInstance()) return;
  // Subscribed under this object as the key, which OnDisable uses to remove it. The lambda holds a
  // bare pointer, so the two must stay paired.
  AdListeners::adsLoadingUIMethod.Subscribe(*this, [this] { OnAdLoadingComplete(); });
  // The three reward lists' subscribers belong to the rewarded flow.
  SubscribeRewardDelivery();
}

void AdController::OnDisable() {
  if (!IsInstance()) return;
  AdListeners::adsLoadingUIMethod.Unsubscribe(*this);
  UnsubscribeRewardDelivery();
}

void AdController::OnStart() {
  if (!IsInstance()) return;
  // An ad or a level must not go dark under the player.
  Screen::SetKeptAwake(true);
  using namespace ZorvInternetAvailability;
  // The callbacks below may run after the controller is gone, so they hold a handle and look it up
  // on each call.
  Handle<AdController> self = self_;
  // The analytics manager forwards paid impressions only while this setting says so.
  if (fbhandler && !fbhandler->sendAdPaidEvents) {
    // Installed only if no hook is set yet. Once the controller is gone it answers false.
    fbhandler->sendAdPaidEvents = [self] {
      const AdController* c = self.Get();
      return c != nullptr && c->sendAdPaidEvents;
    };
  }
  // The rest of the ad start-up hangs on this answer: it leads to OnInternetProcessComplete, then
  // to the remote fetch or straight to InitializeAdmob.
  Network::IsAvailable([self](ConnectionResult result) {
    if (AdController* c = self.Get()) c->OnInternetProcessComplete(result);
  });
}

void AdController::OnDestroy() {
  TearDownBanners();
  // Zero means no subscription. OnLowMemory also sets it to zero after removing the listener, so
  // the same one is not removed twice.
  if (lowMemorySubscription_ != 0) {
    if (auto* device = engine().services().Find<DeviceInfo>()) device->RemoveLowMemoryListener(lowMemorySubscription_);
    lowMemorySubscription_ = 0;
  }
  ReleaseInstance();
}

// Only logs the result. The callback captures nothing and looks up the current engine, since none
// may be left when the answer comes.
void AdController::CheckMyInternet() {
  using namespace ZorvInternetAvailability;
  Network::IsAvailable([](ConnectionResult result) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) return;
    engine->log().Info(result == ConnectionResult::Working ? "Internet Available" : "Internet Not Available");
  });
}

// The result only picks the log line; start-up goes on in either case, and InitializeAdmob tests
// the connection for itself.
void AdController::OnInternetProcessComplete(ZorvInternetAvailability::ConnectionResult result) {
  using ZorvInternetAvailability::ConnectionResult;
  engine().log().Info(result == ConnectionResult::Working ? "------Internet Available------"
                                                          : "------No Internet Available------");
  MainThreadDispatcher::Ensure(engine());
  if (useRemoteConfig) {
    FetchFireBase();
  } else {
    InitializeAdmob();
  }
}

// Can return null, so callers have to test the result before using it.
AdsSdk* AdController::Sdk() const {
  AdsSdk* sdk = engine().services().Find<AdsSdk>();
  ZORV_GUARD(sdk != nullptr, nullptr);
  return sdk;
}

void AdController::InitializeAdmob() {
  // A later fetch (LowDeviceCheck) may bring a new document: the profile is applied each time.
  if (remoteDeviceSettings) remoteDeviceSettings->GetJson(jsonDefaultValue);
  // Everything else happens once per run, whatever asks again.
  if (admobInitialized_) return;
  // Set before the work below, so a subscriber or callback that leads back here cannot start it
  // twice. It also means an attempt that finds no SDK is not repeated.
  admobInitialized_ = true;

  if (auto* device = engine().services().Find<DeviceInfo>()) {
    Handle<AdController> self = self_;
    lowMemorySubscription_ = device->AddLowMemoryListener([self] {
      if (AdController* c = self.Get()) c->OnLowMemory();
    });
  }
  AdListeners::LoadNextSceneMethod();

  // Offline, the SDK is not initialised and the two flags are raised at once instead of two
  // seconds into StartupLoadSequence. ShowAd still tests the connection on each request.
  if (!AdConstants::GetInternetStatus()) {
    engine().log().Info("------ ADS INITIALIZING FAILED -------");
    isFirstAdsFlowdone = true;
    canShowAds = true;
    LoadAds();
    return;
  }
  AdsSdk* sdk = Sdk();
  if (sdk == nullptr) return;
  AdsRequestConfiguration configuration;
  configuration.childDirectedTreatment = ChildDirectedTreatment::Unspecified;
  configuration.testDeviceIds.push_back("SIMULATOR");
  if (!android_TestingDeviceId.empty()) configuration.testDeviceIds.push_back(android_TestingDeviceId);
  // Given to the SDK before Initialize, so the configuration is in place before any ad is
  // requested.
  sdk->SetRequestConfiguration(std::move(configuration));
  sdk->Initialize(OnMainWith<AdsInitStatus>(
      [](AdController& c, const AdsInitStatus& status) { c.HandleInitCompleteAction(status); }));
}

// An adapter that is not ready is only logged; loading starts whatever the adapters report.
void AdController::HandleInitCompleteAction(const AdsInitStatus& status) {
  for (const auto& [name, adapter] : status.adapters) {
    engine().log().Info(adapter.ready ? "------ Adapter: " + name + " is initialized. ------"
                                      : "------ Adapter: " + name + " not ready. ------");
  }
  engine().log().Info("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------");
  LoadAds();
}

// Starts two independent sequences: the loads come at about 2 and 4 seconds, the analytics report
// at 10, and neither waits for the other.
void AdController::LoadAds() {
  StartSequence(ReportSequence());
  StartSequence(StartupLoadSequence());
}

Sequence AdController::ReportSequence() {
  co_await WaitRealtime(10.0);
  // Tested after the wait, because the handler may have gone in those ten seconds.
  if (!fbhandler) co_return;
  fbhandler->DeviceSettings(std::string(DeviceSettingName(deviceSettingMode)));
  if (fbhandler && !deviceModel.empty() && !deviceGraphicsMemory.empty())
    fbhandler->checkGraphicMemory(deviceModel, deviceGraphicsMemory);
}

Sequence AdController::StartupLoadSequence() {
  // Both marks are read once, before the first wait, so setting limitAds later does not stop a
  // sequence already under way. A limited device leaves here without loading anything or raising
  // canShowAds.
  if (AdConstants::isLowEndDevice || AdConstants::limitAds) co_return;
  co_await WaitRealtime(2.0);
  canShowAds = true;
  isFirstAdsFlowdone = true;
  LoadAd(AdType::INTERSTITIAL);
  co_await WaitRealtime(2.0);
  LoadAd(AdType::STATIC);
  co_await WaitRealtime(2.0);
}

// Each case returns, so the warning is reached only by a number outside the enumeration.
void AdController::LoadAd(AdType type) {
  switch (type) {
    case AdType::STATIC: RequestAndLoadStaticlAd(); return;
    case AdType::INTERSTITIAL: RequestAndLoadInterstitialAd(); return;
    case AdType::REWARDED: RequestAndLoadRewardedAd(); return;
    case AdType::REWARDED_INTERSTITIAL: RequestAndLoadRewardedInterstitialAd(); return;
    case AdType::OPEN_AD: RequestAndLoadOpenAd(); return;
  }
  engine().log().Warning("LoadAd: unknown ad type");
}
void AdController::LimitDevice() { AdConstants::limitAds = true; }
void AdController::unLimitDevice() { AdConstants::limitAds = false; }

// Fetches the remote document again, which can bring InitializeAdmob back to apply a new profile.
// Without remote configuration it does nothing.
void AdController::LowDeviceCheck() {
  if (useRemoteConfig) FetchFireBase();
}

void AdController::TimeScaleValue(float val) { engine().clock().SetTimeScale(val); }

// Acts on the first signal only. ReportSequence reads the mode after its ten-second wait, so a
// signal during that wait can be the mode it reports.
void AdController::OnLowMemory() {
  if (lowMemoryHandled_) return;
  lowMemoryHandled_ = true;
  deviceSettingMode = DeviceSetting::TrimMemory;
  engine().log().Info("---------Device is on Low Memory Settings---------");
  DeviceSettingsManager::ApplyLowMemorySettings(remoteDeviceSettings);
  AdConstants::EnableGC();
  engine().UnloadUnusedResources();
  if (lowMemorySubscription_ != 0) {
    if (auto* device = engine().services().Find<DeviceInfo>()) device->RemoveLowMemoryListener(lowMemorySubscription_);
    lowMemorySubscription_ = 0;
  }
}

// ---- object bookkeeping ---------------------------------------------------------

AdController::AdSlot& AdController::Slot(AdType type) noexcept {
  switch (type) {
    case AdType::STATIC: return staticSlot_;
    case AdType::INTERSTITIAL: return interstitialSlot_;
    case AdType::REWARDED: return rewardedSlot_;
    default: return rewardedInterstitialSlot_;
  }
}

// The counter is shared by all types, so no two objects get the same number. If the last was 6, a
// new rewarded object gets 7, and its slot then no longer accepts 6.
std::uint64_t AdController::NewSerial(AdType type) noexcept {
  AdSlot& slot = Slot(type);
  slot.serial = ++serials_;
  slot.closed = false;
  return slot.serial;
}

// Answers true once per object. With serial 7 in the slot, the first close of 7 gives true and a
// second gives false; a late close of 5 gives false and leaves the slot unchanged.
bool AdController::TakeClosed(AdType type, std::uint64_t serial) noexcept {
  AdSlot& slot = Slot(type);
  if (slot.serial != serial || slot.closed) return false;
  slot.closed = true;
  return true;
}

// Prefers the assigned handler and falls back to the global instance. Both may be missing, in
// which case ReportPaid drops the report.
ZorvAnalysisManager* AdController::Analytics() const noexcept {
  if (fbhandler) return fbhandler.Get();
  return ZorvAnalysisManager::Instance.Get();
}

void AdController::ReportPaid(const char* format, const PaidImpression& paid) {
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->PaidAdAnalytics(format, paid.responseInfo, paid.value);
}

// ---- one full-screen ad at a time ------------------------------------------------------

const char* AdController::BusyReason() const {
  // The first match wins, so an ad on screen during a countdown is reported as "ad on screen".
  // Null means a new ad may start.
  if (onScreen_) return "ad on screen";
  if (rewardOutcomePending_) return "rewarded request";
  if (AdsCounterPanel && AdsCounterPanel->ActiveInHierarchy()) return "countdown";  // an interstitial is on its way
  if (crossPromoManager && crossPromoManager->CrossPromotionOpen()) return "promotion";
  return nullptr;
}

bool AdController::FullScreenBusy() const { return BusyReason() != nullptr; }

void AdController::PutOnScreen(AdType type) {
  onScreen_ = type;
  focusReturnOwed_ = true;
}

// A close from another type must not clear the ad now showing. focusReturnOwed_ is left as it is,
// so MarkAdWasShowingOnClose can still see it afterwards.
void AdController::OffScreen(AdType type) {
  if (onScreen_ != type) return;
  onScreen_.reset();
}

void AdController::MarkAdWasShowingOnClose() {
  if (focusReturnOwed_) AdConstants::IsAdWasShowing = true;
}

// True tells the caller to drop the request; it is not queued for later. A static request during a
// countdown emits "skip" with format STATIC and reason countdown.
bool AdController::SkipWhileBusy(AdType type) {
  const char* reason = BusyReason();
  if (reason == nullptr) return false;
  const std::string format(AdTypeName(type));
  log().Info("------ " + format + " SKIPPED: ANOTHER FULL-SCREEN AD IS UNDER WAY (" + reason + ") -------");
  engine().events().Emit("skip", {{"format", format}, {"reason", std::string(reason)}});
  return true;
}

// ---- the screens' requests ---------------------------------------------------------------

void AdController::ShowAd(AdType type) {
  // Read once for the whole request. The two rewarded cases do not test these values and go
  // through BeginRewardRequest instead.
  const bool adsOn = AdConstants::shouldDisplayAds();
  const bool online = AdConstants::GetInternetStatus();
  switch (type) {
    case AdType::STATIC:
      if (SkipWhileBusy(type)) return;
      // Any failed condition leads to a cross promotion, which needs a connection too, so an
      // offline request shows nothing.
      if (adsOn && canShowAds && online && AdConstants::showStaticAd)
        ShowStaticAd(false);
      else
        ShowCrossPromo(false);
      return;
    case AdType::INTERSTITIAL:
      if (SkipWhileBusy(type)) return;
      // With the format on but ads switched off, a cross promotion is tried. With the format
      // itself off, the request becomes a static one, which applies its own switch and fallback.
      if (adsOn && canShowAds && online && AdConstants::showInterstitialAd)
        ShowInterstitialAd(false);
      else if (AdConstants::showInterstitialAd)
        ShowCrossPromo(false);
      else
        ShowAd(AdType::STATIC);  // a device without interstitials gets static ones
      return;
    case AdType::REWARDED:
      if (BeginRewardRequest(type)) ShowRewardedAdRequest();
      return;
    case AdType::REWARDED_INTERSTITIAL:
      if (BeginRewardRequest(type)) ShowRewardedAdWithOrWithoutConfirmatation(true);
      return;
    case AdType::OPEN_AD:
      if (SkipWhileBusy(type)) return;
      // An open ad has no fallback: if one condition fails, nothing is shown.
      if (canShowAds && adsOn && online && !isOpenAdBeingRequested && AdConstants::showAppOpenAd) ShowAdIfAvailable();
      return;
  }
}

void AdController::ChangeState() {
  using States = AdConstants::States;
  // The caller sets currentState first. It is not reset here, so a second call with the same state
  // asks for an ad again.
  switch (AdConstants::currentState) {
    case States::OnGameOver: ShowAd(AdType::INTERSTITIAL); break;
    case States::OnPlaying:
    case States::OnMainMenu:
    case States::OnHalfSummaryMenu: ShowAd(AdType::STATIC); break;
    case States::OnBecomeActive:
      if (showAdsOnBecomeActive) ShowAd(AdType::STATIC);
      break;
    case States::OnPause:
      // Alternates from the first pause: static, interstitial, static...
      ShowAd(staticAdCount % 2 != 0 ? AdType::STATIC : AdType::INTERSTITIAL);
      // Counts pauses, not ads shown, so a skipped request still moves the alternation on. A count
      // of 1 asks for a static ad, 2 for an interstitial and 3 for a static one.
      ++staticAdCount;
      break;
    case States::OnRewarded: ShowAd(AdType::REWARDED); break;
    case States::OnRewardedInterstitial: ShowAd(AdType::REWARDED_INTERSTITIAL); break;
    case States::OnMoreGames:
    case States::Default: break;
  }
}

// ---- what the fallbacks share --------------------------------------------------------

bool AdController::CanShowCrossPromotions() const {
  // Includes the test that the manager exists, which ShowCrossPromo relies on before calling it.
  return showCrossPromotions && crossPromoManager && AdConstants::GetInternetStatus();
}

// False means nothing was opened because promotions are off, the manager is missing or there is no
// connection; otherwise the answer is the manager's own.
bool AdController::ShowCrossPromo(bool isRewarded) {
  if (!(AdConstants::GetInternetStatus() || isRewarded) || !CanShowCrossPromotions()) return false;
  return crossPromoManager->ShowCrossPromotion(isRewarded);
}

// ---- rate prompt ----------------------------------------------------------------------

void AdController::PromptRateMenu(bool /*ratePopUp*/) {
  // Once userHasRatedApp has stored 0, the prompt does nothing. Otherwise the native banner is
  // removed before the subscribers are told, so it is gone when they open their dialog.
  if (!AdConstants::shouldDisplayRateMenu()) return;
  DestroyBannerAd(BannerAdTypes::NATIVE);
  AdListeners::PromptRateMenu();
}

}  // namespace zorv

#pragma once
// The ad controller: the one component that owns every ad object of the game and decides
// when ads load and show. It lives on an object of the first scene, survives scene loads and
// is reached through `instance`. The screens skip their calls while no controller exists.
//
// SDK callbacks may arrive on a thread of the SDK's own: every one is queued on the
// main-thread queue through OnMain before it touches anything here.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ad_policy/ad_listeners.h"
#include "ad_policy/ad_types.h"
#include "ads/banner_bg_manager.h"
#include "ads/cross_promo_hook.h"
#include "ads/in_app_review_hook.h"
#include "ads/reward_receiver.h"
#include "analytics/zorv_analysis_manager.h"
#include "device/device_settings_manager.h"
#include "platform/engine/failure.h"
#include "platform/engine/generic_singleton_class.h"
#include "platform/engine/handle.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/main_thread_dispatcher.h"

namespace zorv {

class GameObject;
struct RemoteFetchTask;
namespace ZorvInternetAvailability {
enum class ConnectionResult : std::int32_t;
}

class AdController : public GenericSingletonClass<AdController> {
 public:
  using AdType = zorv::AdType;
  using BannerAdTypes = zorv::BannerAdTypes;
  using DeviceSetting = zorv::DeviceSetting;
  using RewardsMethod = zorv::RewardsMethod;

  // ---- lifecycle and start-up (ad_controller.cpp) ----

  // Ad unit identifiers and the test device; empty: that format is never requested.
  std::string ANDROID_AppID;
  std::string ANDROID_Banner;
  std::string ANDROID_NativeBanner;
  std::string ANDROID_Static;
  std::string ANDROID_Interstitial;
  std::string ANDROID_Rewarded;
  std::string ANDROID_Rewarded_Interstitial;
  std::string ANDROID_OPEN_ADS;
  std::string android_TestingDeviceId;
  // Kept for the iOS build; nothing here reads them.
  std::string IOS_AppID, IOS_Banner, IOS_NativeBanner, IOS_Static, IOS_Interstitial, IOS_Rewarded,
      IOS_Rewarded_Interstitial, IOS_OPEN_ADS, ios_TestingDeviceId;

  bool showLogs = true;
  bool sendAdPaidEvents = false;
  bool useRemoteConfig = false;
  std::string remoteConfigJsonVariablsName;
  // The device-settings document; a remote one replaces it.
  std::string jsonDefaultValue;
  bool showCrossPromotions = false;
  bool showBannerBackground = false;
  bool showAdsOnBecomeActive = true;
  bool Active_DontdestroyOnLoad = true;
  // Real seconds a remote fetch may take before the built-in document is used.
  double remoteFetchTimeout = 10.0;
  std::string deviceModel;
  std::string deviceGraphicsMemory;

  // The analytics manager the screens send their events through; may be empty.
  Handle<ZorvAnalysisManager> fbhandler;
  Handle<DeviceSettingsManager> remoteDeviceSettings;

  // Run state.
  bool canShowAds = false;
  bool isFirstAdsFlowdone = false;
  std::vector<AdType> methodstobeloaded;  // each format at most once
  bool isStaticAdBeingRequested = false;
  bool isInterstitialAdBeingRequested = false;
  bool isRewardedAdBeingRequested = false;
  bool isRewardedInterstitialAdBeingRequested = false;
  DeviceSetting deviceSettingMode = DeviceSetting::NONE;
  RemoteValues fetchValue;

  virtual void CheckMyInternet();
  void LoadAd(AdType type);
  void LimitDevice();
  void unLimitDevice();
  void LowDeviceCheck();
  [[nodiscard]] bool CanShowLogs() const noexcept { return showLogs; }
  // Forwards a name-only event to the analytics manager; without one it logs and skips.
  void CustomFirebaseEvent(const std::string& text) {
    ZORV_GUARD(fbhandler);
    fbhandler->CustomEvent(text);
  }
  void TimeScaleValue(float val);
  void updateUI(int /*value*/) {}
  static void LoadNextSceneMethod() { AdListeners::LoadNextSceneMethod(); }

  void OnInternetProcessComplete(ZorvInternetAvailability::ConnectionResult result);
  // Applies the device-settings document; the SDK start, the low-memory subscription, moving
  // on to the next scene and the first loads happen on the first call of a run only.
  void InitializeAdmob();
  void HandleInitCompleteAction(const AdsInitStatus& status);
  void LoadAds();
  void OnLowMemory();

  // The ads SDK of the engine; nullptr (logged) when none is registered.
  [[nodiscard]] AdsSdk* Sdk() const;

  // The one marshal point: runs `f(controller)` on the main thread, in arrival order, if this
  // controller still lives then. Any thread; call it from every SDK callback.
  template <class F>
  [[nodiscard]] std::function<void()> OnMain(F f) const {
    return [queue = mainQueue_, self = self_, f = std::move(f)]() mutable {
      if (queue == nullptr) return;
      queue->Enqueue([self, f]() mutable {
        if (AdController* c = self.Get()) f(*c);
      });
    };
  }
  // The same for callbacks with one argument (taken by value across the thread).
  template <class A, class F>
  [[nodiscard]] std::function<void(const A&)> OnMainWith(F f) const {
    return [queue = mainQueue_, self = self_, f = std::move(f)](const A& arg) mutable {
      if (queue == nullptr) return;
      queue->Enqueue([self, f, arg]() mutable {
        if (AdController* c = self.Get()) f(*c, arg);
      });
    };
  }

  // ---- remote configuration (ad_controller_remote_config.cpp) ----

  void FetchFireBase();
  void FetchDataAsync();
  void FetchComplete(const RemoteFetchTask& task);
  void FetchKeysFromFirebase();
  void FirebaseRemoteConfigSuccess(const RemoteValues& values);
  [[nodiscard]] const std::string& getJsonRemoteConfigValue() const noexcept { return jsonDefaultValue; }

  // ---- the full-screen objects and the screens' one entry (ad_controller.cpp) ----

  std::unique_ptr<InterstitialAd> staticAd;
  std::unique_ptr<InterstitialAd> interstitialAd;
  std::unique_ptr<RewardedAd> rewardedAd;
  std::unique_ptr<RewardedInterstitialAd> rewardedInterstitialAd;
  bool isOpenAdBeingRequested = false;  // an app-open ad is on screen
  AdType cur_AdType = AdType::STATIC;
  std::int32_t staticAdCount = 1;
  // The countdown panel before interstitials (an AdsCounter); may be empty.
  Handle<GameObject> AdsCounterPanel;
  // The cross-promotion manager on this object fills it when it is created; empty: no dialog.
  Handle<CrossPromoHook> crossPromoManager;

  // Kept virtual for the screens' recording double.
  virtual void ShowAd(AdType type);
  // One full-screen ad at a time: a full-screen ad is on screen (shown and neither closed nor
  // failed to show yet) or a rewarded request is in flight. Every other occasion asks this and
  // is skipped while it holds, never shown over.
  [[nodiscard]] bool FullScreenBusy() const;
  [[nodiscard]] std::optional<AdType> FullScreenAdOnScreen() const noexcept { return onScreen_; }
  void ChangeState();
  [[nodiscard]] bool CanShowCrossPromotions() const;
  // Whether a dialog opened in place of the ad.
  bool ShowCrossPromo(bool isRewarded);

  // ---- static and interstitial ads (ad_controller_interstitial.cpp) ----

  // Which loaded ad the countdown panel releases: "Static" or "Interstial".
  static std::string adtypeToShow;

  // Pending-load list (once the first ads flow is over). Each answers whether the request
  // may load now; otherwise the format has been parked.
  bool AdmitInterstitialFamily(AdType type);
  bool AdmitRewardedFamily(AdType type);
  // A rewarded-family load ended: the parked interstitial-family formats load now.
  void LoadParkedInterstitialFamily();
  // An interstitial-family load ended: the parked rewarded formats are dropped.
  void DropParkedRewardedFamily();

  void RequestAndLoadStaticlAd();
  void RequestAndLoadInterstitialAd();
  void RequestStatic() { RequestAndLoadStaticlAd(); }
  void RequestInterstitial() { RequestAndLoadInterstitialAd(); }
  // A destroy ends the object's load too: its format can be requested again at once.
  void DestroyStaticAd();
  void DestroyInterstitialAd();
  [[nodiscard]] bool IsStaticAdAvailable() const noexcept { return static_cast<bool>(staticAd); }
  [[nodiscard]] bool IsStaticAdIsAvailable() const noexcept { return IsStaticAdAvailable(); }
  [[nodiscard]] bool IsInterstitialAdAvailable() const noexcept { return static_cast<bool>(interstitialAd); }
  [[nodiscard]] bool IsInterstitialAdIsAvailable() const noexcept { return IsInterstitialAdAvailable(); }

  // SDK callbacks, on the main thread (OnMain), for the object the field holds.
  void Callback_StaticAdLoaded();
  void Callback_StaticAdLoadFailed();
  void Callback_StaticAdShowing();
  void Callback_StaticAdShowingFailed();
  void Callback_StaticAdClosed();
  void Callback_StaticAdPaidEvent(const PaidImpression& paid);
  void Callback_InterstitialAdLoaded();
  void Callback_InterstitialAdLoadFailed();
  void Callback_InterstitialAdShowing();
  void Callback_InterstitialAdShowingFailed();
  void Callback_InterstitialAdClosed();
  void Callback_InterstitialAdPaidEvent(const PaidImpression& paid);

  void ShowStaticAd(bool isShowLoading);
  void ShowInterstitialAd(bool isShowLoading);
  void ShowStatic();
  void ShowInterstitial();
  void EnableCounterBeforeAd();
  // The countdown panel's end: shows the ad adtypeToShow names if it is still there and loaded.
  void ShowAdAfterTheCounter();
  void ShowInterstitialAfterCounter();
  void ShowStaticAdAfterCounter();
  void ShowAdsLoadingUI();
  static void DestroyAdsLoadingUI() { AdListeners::DestroyAdsLoadingUI(); }
  void OnAdLoadingComplete();

  // ---- app-open ads (ad_controller_app_open.cpp) ----

  // Loaded and not shown yet; forgotten once it is dismissed or fails to show.
  std::unique_ptr<AppOpenAd> openAd;
  [[nodiscard]] bool IsAdAvailable() const noexcept { return static_cast<bool>(openAd); }
  // An app-open load is on its way; a request meanwhile starts no second one.
  [[nodiscard]] bool IsOpenAdLoading() const noexcept { return openAdLoad_ != 0; }

  // The splash's request: no preconditions. Virtual for the screens' recording double.
  virtual void RequestAppOpenAtStartOfGame();
  // LoadAd(OPEN_AD), the show paths and the closing callbacks: only when ads may load.
  void RequestAndLoadOpenAd();
  void LoadOpenAdCallBack(std::unique_ptr<AppOpenAd> appOpenAd, const std::optional<AdError>& error);
  // The loading screen, once per run.
  virtual void ShowAppOpenAdAtFirstTimeIfAvailable();
  // The resume path, reached through ShowAd(OPEN_AD).
  void ShowAdIfAvailable();
  void Callback_OpenAdAdShowing();
  void Callback_OpenAdShowingFailed();
  void Callback_OpenAdClosed();
  void CallBack_OpenAdPaidEvent(const PaidImpression& paid);

  // ---- banners (ad_controller_banners.cpp) ----

  // One view per kind, made on the first request and afterwards only hidden and shown again;
  // empty until then, and again after a failed load or a destroy.
  std::unique_ptr<BannerView> bannerView, adaptiveBannerView, nativeBannerView;
  bool isBannerAdBeingRequested = false;
  bool isAdaptiveBannerBeingRequested = false;
  bool isNativeBannerAdBeingRequested = false;
  AdPosition banner_Position = AdPosition::Bottom;
  AdPosition adaptiveBannerPosition = AdPosition::Bottom;
  AdPosition nativebannerPosition = AdPosition::BottomLeft;
  bool HasSmartbanner = false;  // the standard banner spans the screen's width
  // Made in the create hook when showBannerBackground is on; empty otherwise.
  Handle<BannerBgManager> bannerBGScript;

  // The screens' entries: the remote switch is read at the moment of the call. Virtual for the
  // screens' recording double.
  virtual void ShowBannerAd();        // "Banner_Ad_Active": the standard banner
  virtual void showNativeBannerAd();  // "BigBanner_Ad_Active": the native banner
  virtual void HideBannerAd() { HideBannerAd(BannerAdTypes::BANNER); }
  virtual void hideNativeBannerAd() { HideBannerAd(BannerAdTypes::NATIVE); }
  // Hides the view, if any, and removes its background.
  virtual void HideBannerAd(BannerAdTypes type);
  // Requests the kind, or shows the placeholder while the network is up but unconfirmed.
  void ShowBannerAd(BannerAdTypes type);
  void ShowAdaptiveBannerAd() { ShowBannerAd(BannerAdTypes::ADAPTIVE); }
  void ShowBanner() { ShowBannerAd(BannerAdTypes::BANNER); }
  void ShowAdaptivebanner() { ShowBannerAd(BannerAdTypes::ADAPTIVE); }
  void ShowNativebanner() { ShowBannerAd(BannerAdTypes::NATIVE); }
  void HideAdaptiveBannerAd() { HideBannerAd(BannerAdTypes::ADAPTIVE); }
  void Hidebanner() { HideBannerAd(BannerAdTypes::BANNER); }
  void HideAdaptivebanner() { HideBannerAd(BannerAdTypes::ADAPTIVE); }
  void HideNativebanner() { HideBannerAd(BannerAdTypes::NATIVE); }
  // Destroys and forgets the view, if any (a load in flight ends with it), and removes its
  // background.
  virtual void DestroyBannerAd(BannerAdTypes type);
  void DestroyBanner() { DestroyBannerAd(BannerAdTypes::BANNER); }
  void DestroyAdatvebanner() { DestroyBannerAd(BannerAdTypes::ADAPTIVE); }
  void DestroyNativebanner() { DestroyBannerAd(BannerAdTypes::NATIVE); }
  void RequestBannerAd();
  void RequestAdaptiveBannerAd();
  // Both arguments are accepted and ignored.
  void RequestNativeBannerAd(float width = 0, AdPosition adaptivBanner_Pos = AdPosition::Bottom);
  // The view exists (made, not necessarily loaded).
  [[nodiscard]] bool IsBannerAdAvailable() const noexcept { return static_cast<bool>(bannerView); }
  [[nodiscard]] bool IsAdmobBannerAvailable() const noexcept { return IsBannerAdAvailable(); }
  [[nodiscard]] bool IsAdaptiveBannerAdAvailable() const noexcept { return static_cast<bool>(adaptiveBannerView); }
  [[nodiscard]] bool IsAdmobAdaptiveBannerAvailable() const noexcept { return IsAdaptiveBannerAdAvailable(); }
  [[nodiscard]] bool IsNativeBannerAdAvailable() const noexcept { return static_cast<bool>(nativeBannerView); }
  [[nodiscard]] bool IsAdmobNativeBannerAvailable() const noexcept { return IsNativeBannerAdAvailable(); }
  // The view only; the background stays.
  void HideAdmobBannerAd();
  void HideAdmobAdaptiveBannerAd();
  void HideAdmobNativeAd();
  void DestroyAdmobBannerAd() { ForgetBanner(BannerAdTypes::BANNER); }
  void DestroyAdmobAdaptiveAd() { ForgetBanner(BannerAdTypes::ADAPTIVE); }
  void DestroyAdmobNativeAd() { ForgetBanner(BannerAdTypes::NATIVE); }

  // SDK callbacks, on the main thread (OnMain), for the view the field holds.
  void Callback_BannerAdLoaded();
  void Callback_BannerAdLoadFailed();
  void Callback_BannerAdOpening();
  void Callback_BannerAdPaidEvent(const PaidImpression& paid);
  void Callback_AdaptiveBannerAdLoaded();
  void Callback_AdaptiveBannerAdLoadFailed();
  void Callback_AdaptiveBannerAdOpening();
  void Callback_AdaptiveBannerAdPaidEvent(const PaidImpression& paid);
  void Callback_NativeBannerAdLoaded();
  void Callback_NativeBannerAdLoadFailed();
  void Callback_NativeBannerAdOpening();
  void Callback_NativeBannerAdPaidEvent(const PaidImpression& paid);

  // ---- rate prompt (ad_controller.cpp) ----

  // The in-app review manager on this object (set where the object is built); empty: a high
  // rating still marks the game as rated, it only skips the review request.
  Handle<InAppReviewHook> iapInstance;
  void PromptRateMenu(bool ratePopUp);

  // ---- rewarded and rewarded interstitial ads (ad_controller_rewarded.cpp) ----

  // The asking screen's question, shown on the confirmation panel.
  std::string RewardConfirmationText;
  double delayForGaveReward = 0.25;  // real time
  double delayForNoReward = 0.25;    // real time
  RewardsMethod rewardMethod = RewardsMethod::PerFrame;
  // "Rewarded" or "RewardedInterstitial": the format the flow is loading.
  std::string RewardedAdTypeToShow;
  // The scene makes these two and the notice templates with BuildRewardedPanels and
  // RegisterRewardedNoticeTemplates (ads/rewarded_panels.h).
  Handle<GameObject> RewardConfirmationPanel;  // RewardConfirmationPopup
  Handle<GameObject> RewardAdsCounter;         // RewardedAdsCounter
  std::string internetNotAvailable;            // template name of the notice
  std::string rewardedAdNotAvailable;          // template name of the notice
  double noticeSeconds = 10.0;                 // game time a notice stays

  void RequestAndLoadRewardedAd();
  void RequestAndLoadRewardedInterstitialAd();
  void RequestRewarded() { RequestAndLoadRewardedAd(); }
  void RequestRewardedInterstitial() { RequestAndLoadRewardedInterstitialAd(); }
  [[nodiscard]] bool IsRewardedAdAvailable() const { return rewardedAd && rewardedAd->IsLoaded(); }
  [[nodiscard]] bool IsRewardedAdIsAvailable() const { return IsRewardedAdAvailable(); }
  [[nodiscard]] bool IsRewardedInterstitialAdAvailable() const noexcept {
    return static_cast<bool>(rewardedInterstitialAd);
  }
  [[nodiscard]] bool IsRewardedInterstitialAdIsAvailable() const noexcept {
    return IsRewardedInterstitialAdAvailable();
  }

  // SDK callbacks, on the main thread (OnMain), for the object the field holds.
  void Callback_RewardedAdLoaded();
  void Callback_RewardedAdLoadFailed();
  void Callback_RewardedAdShowing();
  void Callback_RewardedAdShowingFailed();
  void Callback_RewardedAdClosed();
  void Callback_RewardedAdEarnedReward(const AdReward& reward);
  void Callback_RewardedAdPaidEvent(const PaidImpression& paid);
  void RewardedInterstitialAdLoadCallback(std::unique_ptr<RewardedInterstitialAd> ad,
                                          const std::optional<AdError>& error);
  void Callback_RewardedInterstitialAdLoaded();
  void Callback_RewardedInterstitialAdLoadFailed();
  void Callback_RewardedInterstitialAdShowing();
  void Callback_RewardedInterstitialAdShowingFailed();
  void Callback_RewardedInterstitialAdClosed();
  void Callback_RewardedInterstitialAdPaidEvents(const PaidImpression& paid);

  // ShowAd(REWARDED) lands here; ShowAd(REWARDED_INTERSTITIAL) is
  // ShowRewardedAdWithOrWithoutConfirmatation(true).
  void ShowRewardedAdRequest();
  // true: opens the confirmation panel; false: the player accepted.
  void ShowRewardedAdWithOrWithoutConfirmatation(bool state);
  // The panel's decline control: the screen learns at once that there is no reward.
  void DeclineRewardConfirmation();
  void ShowRewardedAd();
  void ShowRewardedInterstitialAd();
  void ShowRewardedInterstitialAdFunc();
  void ShowRewarded();
  void ShowRewardedInterstitial();
  // Called by the countdown panel when it has run out.
  void CheckWhichAdToShow();
  void ShowRewardedAdAfterCounter();
  void ShowRewardedInterstitialAdAfterCounter();
  void showNoRewardedAdDialog();
  // Also what the failed-to-show callbacks of both rewarded formats call.
  void NoRewardedAdAvailable();
  static void GaveReward() { AdListeners::GaveReward(); }
  static void CancelRewardedAd() { AdListeners::CancelRewardedAd(); }
  static void NoReward() { AdListeners::NoReward(); }
  void RewardUser();
  void DontRewardUser();
  void RewardedAdNotAvailable();
  // Main thread: the closed callbacks of both rewarded formats call this; the decision runs
  // delayForGaveReward real seconds later on the main-thread dispatcher.
  void QueueRewardDecision();
  void DecideReward(std::uint64_t request);
  // The earned-reward callback handed to the rewarded interstitial when it is shown.
  void Callback_RewardedInterstitialAdEarnedReward(const AdReward& reward);
  // A rewarded request waits for its outcome.
  [[nodiscard]] bool RewardOutcomePending() const noexcept { return rewardOutcomePending_; }
  // The same, for the screens: while it holds a reward button takes no second request.
  [[nodiscard]] bool RewardRequestInFlight() const noexcept { return rewardOutcomePending_; }
  // The open request's number; 0 before the first.
  [[nodiscard]] std::uint64_t RewardRequestId() const noexcept { return rewardOutcomePending_ ? rewardRequest_ : 0; }
  // The latest request's number, also while its outcome is being delivered; 0 before the first.
  [[nodiscard]] std::uint64_t LatestRewardRequestId() const noexcept { return rewardRequest_; }
  // The asking screen has gone: its request ends now unless its ad is already on screen.
  void EndRewardRequestOfLeftScreen();
  // What the next request pays, given by the screen just before it asks; a request opened
  // without one (the ad test panel) pays only through a screen that is there.
  void StageRewardGrant(RewardGrant grant) { stagedGrant_ = std::move(grant); }
  // From OnEnable / OnDisable: the controller's own subscribers of the reward lists.
  void SubscribeRewardDelivery();
  void UnsubscribeRewardDelivery();

 private:
  // ---- lifecycle and start-up (ad_controller.cpp) ----
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;

  Sequence ReportSequence();
  Sequence StartupLoadSequence();

  Handle<AdController> self_;
  MainThreadQueue* mainQueue_ = nullptr;
  bool admobInitialized_ = false;  // the one-time steps of InitializeAdmob ran
  bool lowMemoryHandled_ = false;
  std::uint64_t fetch_ = 0;  // the running fetch's number; 0: none waits
  std::uint64_t fetchSerial_ = 0;
  std::uint64_t lowMemorySubscription_ = 0;

  // ---- remote configuration (ad_controller_remote_config.cpp) ----
  // Ends a fetch that gave no outcome in time.
  Sequence FetchTimeout(std::uint64_t fetch);

  // ---- what the format families share (ad_controller.cpp) ----
  // Each request numbers the object it makes; a queued callback of an object since replaced
  // finds another number and is dropped (paid reports aside: they carry their own object's
  // information and still count).
  struct AdSlot {
    std::uint64_t serial = 0;
    bool closed = false;  // its closed callback was handled: a repeat is dropped
  };
  [[nodiscard]] AdSlot& Slot(AdType type) noexcept;
  [[nodiscard]] bool IsCurrent(AdType type, std::uint64_t serial) noexcept { return Slot(type).serial == serial; }
  // True once per object: the first closed callback of the current one.
  bool TakeClosed(AdType type, std::uint64_t serial) noexcept;
  std::uint64_t NewSerial(AdType type) noexcept;
  [[nodiscard]] ZorvAnalysisManager* Analytics() const noexcept;
  void ReportPaid(const char* format, const PaidImpression& paid);
  // The full-screen ad on screen, from its show to its closed or failed-to-show callback.
  void PutOnScreen(AdType type);
  void OffScreen(AdType type);
  // True (logged, counted) when the occasion must wait for the ad or request in the way.
  bool SkipWhileBusy(AdType type);
  // What is in the way ("ad on screen", "rewarded request", "countdown", "promotion"); nullptr: nothing.
  [[nodiscard]] const char* BusyReason() const;
  // The closed callbacks' app-open skip mark: only while the return of focus this ad causes
  // has not come yet, so exactly one return is skipped whichever comes first.
  void MarkAdWasShowingOnClose();

  std::optional<AdType> onScreen_;
  bool focusReturnOwed_ = false;  // a shown full-screen ad's return of focus has not come yet

  AdSlot staticSlot_, interstitialSlot_, rewardedSlot_, rewardedInterstitialSlot_;
  std::uint64_t serials_ = 0;

  // ---- static and interstitial ads (ad_controller_interstitial.cpp) ----
  void AttachInterstitialCallbacks(InterstitialAd& ad, AdType type, std::uint64_t serial);
  void FallBackFromCounter(AdType type);

  // ---- rewarded and rewarded interstitial ads (ad_controller_rewarded.cpp) ----
  void OpenRewardRequest();
  // The screens' entry (ShowAd): false when refused, the refused request's outcome given.
  bool BeginRewardRequest(AdType type);
  void LoadBehindCounter(const char* format);
  [[nodiscard]] bool RewardedReady() const;
  [[nodiscard]] bool RewardedInterstitialReady() const;
  void GiveUpRewarded();
  void RewardedShowFailed(AdType type);
  void MarkRewardedShown(AdType type);
  Sequence NoRewardedAdAfterDelay(std::uint64_t request);
  void ShowNotice(const std::string& templateName);
  Sequence NoticeLifetime(Handle<GameObject> notice, double seconds);
  void Deliver(bool rewarded);
  // The outcome of a request whose screen is gone: a reward is written to the store all the same.
  void DeliverWithoutScreen(bool rewarded, const RewardGrant& grant);
  void EmitScreenGoneOutcome(const RewardGrant& grant, bool granted);
  void OnUpdate() override;
  // An earned callback counts for the open request only from the object shown for it.
  [[nodiscard]] bool EarnedCounts(AdType type, std::uint64_t serial, std::uint64_t request) const noexcept;

  std::uint64_t rewardRequest_ = 0;      // the latest request's number
  bool rewardOutcomePending_ = false;    // it has had no outcome yet
  std::uint64_t rewardShownFor_ = 0;     // the request whose ad is on screen; 0: none
  std::uint64_t rewardDecidingFor_ = 0;  // the request whose ad closed and awaits its decision
  std::uint64_t rewardShownSerial_ = 0;  // the object shown for it
  AdType rewardShownType_ = AdType::REWARDED;
  Handle<Component> rewardAsker_;     // the screen that asked; its answer goes there only
  bool rewardHasAsker_ = false;       // a screen asked (the ad test panel may ask with none)
  std::uint64_t rewardPromoFor_ = 0;  // the request a rewarded promotion dialog stands in for
  RewardGrant stagedGrant_;           // for the next request
  RewardGrant rewardGrant_;           // what the open request pays
  // A closed rewarded interstitial is kept until its decision: its earned callback may follow
  // the close, and a destroyed object raises nothing.
  std::unique_ptr<RewardedInterstitialAd> closedRewardedInterstitial_;

  // ---- app-open ads (ad_controller_app_open.cpp) ----
  void OnApplicationFocus(bool focused) override;
  void LoadOpenAd();
  // The shared show steps of both paths; false when the occasion was declined.
  bool ShowOpenAd(bool hideBanners);
  void ForgetOpenAd();

  std::uint64_t openAdLoad_ = 0;   // the number of the load in flight; 0: none
  std::uint64_t openAdShown_ = 0;  // the number of the object on screen; 0: none
  std::uint64_t openAdSerials_ = 0;
  // ---- banners (ad_controller_banners.cpp) ----
  // From the create hook / the destroy hook: the background manager and the policy's hook.
  void SetUpBanners();
  void TearDownBanners() noexcept;
  [[nodiscard]] std::unique_ptr<BannerView>& ViewOf(BannerAdTypes type) noexcept;
  [[nodiscard]] bool& RequestFlagOf(BannerAdTypes type) noexcept;
  [[nodiscard]] std::uint64_t& BannerSerial(BannerAdTypes type) noexcept;
  // A new view of the kind with its callbacks attached; nullptr (logged) without one.
  BannerView* CreateBanner(BannerAdTypes type, const std::string& unitId, AdSize size, AdPosition position);
  // Destroys and forgets the view, clears its load flag, and drops its queued callbacks.
  void ForgetBanner(BannerAdTypes type);
  void RemoveBannerBackground(BannerAdTypes type);

  // Each view's number, as for the full-screen objects.
  std::uint64_t bannerSerial_ = 0, adaptiveBannerSerial_ = 0, nativeBannerSerial_ = 0;
};

}  // namespace zorv

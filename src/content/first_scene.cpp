// The first scene of the build: the run-long ad controller with its analytics, the ad-event
// listener that moves on to the logo splash once the ads SDK start-up has run, and the
// templates the controller makes at run time.
#include "ads/ad_controller.h"
#include "ads/ads_counter.h"
#include "ads/banner_bg_manager.h"
#include "ads/plugin_callbacks_test.h"
#include "ads/rewarded_panels.h"
#include "analytics/zorv_analysis_manager.h"
#include "analytics/zorv_session_time_manager.h"
#include "content/layout.h"
#include "content/promo_templates.h"
#include "content/review_templates.h"
#include "content/scenes.h"
#include "device/device_settings_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/world/device_safe_area.h"
#include "platform/world/ui.h"
#include "review/inapp_review_manager.h"

namespace zorv {

namespace {

// Used until a remote document arrives: old Android 8.1 phones and weak hardware load fewer ads.
constexpr const char* kBuiltInDeviceSettings = R"({"platform":"Android",
  "androidSettings":[{"os":"Android_8_1","threshold_BatteryLevel":0,
    "deviceHardware":{"threshold_SystemMemory":2048,"threshold_GraphicsMemory":512,"threshold_BatteryLevel":0,
      "onLowMemorySettings":{"lowEndDevice":true,"limitAds":false},
      "onlowGraphicsMemorySettings":{"lowEndDevice":false,"limitAds":true},
      "onLowBatterySettings":{"lowEndDevice":false,"limitAds":false}}}],
  "lowEndDeviceSettings":{"banner":true,"adaptiveBanner":true,"native":false},
  "limitadsettings":{"banner":true,"RewardedAd":true,"RewardedInterstitialAd":true},
  "lowMemorySettings":{"banner":true}})";

}  // namespace

void RegisterAdTemplates(Resources& resources) {
  resources.Register("RemoteDeviceSettings", [](GameObject& object) { object.AddComponent<DeviceSettingsManager>(); });
  RegisterMainThreadDispatcherTemplate(resources);
  RegisterAdsLoadingUITemplate(resources);
  RegisterRewardedNoticeTemplates(resources);
  // The rate dialog, opened by the ad-event listener.
  RegisterRateDialogTemplates(resources);
}

void BuildAdsStartUp(Engine& e) {
  GameObject& obj = e.CreateObject("AdController");
  auto& ad = obj.AddComponent<AdController>();
  ad.ANDROID_AppID = "zorv-android-app";
  ad.ANDROID_Banner = "zorv-banner";
  ad.ANDROID_NativeBanner = "zorv-native-banner";
  ad.ANDROID_Static = "zorv-static";
  ad.ANDROID_Interstitial = "zorv-interstitial";
  ad.ANDROID_Rewarded = "zorv-rewarded";
  ad.ANDROID_Rewarded_Interstitial = "zorv-rewarded-interstitial";
  ad.ANDROID_OPEN_ADS = "zorv-app-open";
  ad.showLogs = true;
  ad.sendAdPaidEvents = true;
  ad.useRemoteConfig = true;
  ad.remoteConfigJsonVariablsName = "DeviceSettingsJson";
  ad.jsonDefaultValue = kBuiltInDeviceSettings;
  ad.delayForGaveReward = 0.25;
  ad.delayForNoReward = 0.25;

  auto& analytics = obj.AddComponent<ZorvAnalysisManager>();
  analytics.analyticsType = AnalyticsType::FIREBASE;  // revenue goes out in 0.01 buckets
  ad.fbhandler = analytics.HandleAs<ZorvAnalysisManager>();
  obj.AddComponent<ZorvSessionTimeManager>();

  GameObject& counter = e.CreateObject("AdsCounterPanel", &obj);
  auto& adsCounter = counter.AddComponent<AdsCounter>();
  GameObject& caption = e.CreateObject("CounterCaption", &counter);
  caption.AddComponent<Text>("Ad in");
  GameObject& seconds = e.CreateObject("CounterText", &counter);
  adsCounter.counterText = seconds.AddComponent<Text>().HandleAs<Text>();
  {
    using namespace layout;
    // High on the screen: the pause or level panel under it stays readable.
    CentredAt(counter, kTop, {0, 80}, {400, 110});
    CentredAt(caption, kCentre, {-60, 0}, {240, 48});
    CentredAt(seconds, kCentre, {120, 0}, {100, 72});
  }
  counter.SetActive(false);
  ad.AdsCounterPanel = counter.GetHandle();
  BuildRewardedPanels(ad, obj);

  // Banner background: dark framed panels behind the banners, fitted to the safe area. The
  // controller takes this manager from its object when it is created.
  ad.showBannerBackground = true;
  auto& safeArea = obj.AddComponent<DeviceSafeArea>();
  auto& bannerBg = obj.AddComponent<BannerBgManager>();
  bannerBg.ScreenSafeArea = safeArea.HandleAs<DeviceSafeArea>();
  bannerBg.BannerColor = bannerBg.nativeColor = Color{0.11f, 0.12f, 0.15f, 1};
  bannerBg.adaptiveColor = Color{0.09f, 0.10f, 0.13f, 1};
  bannerBg.bannerBorderColor = bannerBg.adaptiveBorderColor = bannerBg.nativeBorderColor =
      Color{0.36f, 0.38f, 0.45f, 1};
  bannerBg.adLabelColor = Color{0.98f, 0.80f, 0.18f, 1};
  bannerBg.Logging = false;
  // The review hook a high rating starts.
  ad.iapInstance = obj.AddComponent<InappReviewManager>().HandleAs<InAppReviewHook>();

  e.CreateObject("PluginCallbacksTest").AddComponent<PluginCallbacksTest>();

  // Cross-promotion: the manager beside the controller stands in when no paid ad is there.
  ad.showCrossPromotions = true;
  AddCrossPromoManager(obj, e.log());
}

}  // namespace zorv

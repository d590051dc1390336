// The first scene of the build: the run-long ad controller with its analytics, the ad-event
// listener that moves on to the logo splash once the ads SDK start-up has run, and the
// templates the controller makes at run time.
#include "ads/ad_controller.h"
#include "ads/ads_counter.h"
#include "ads/plugin_callbacks_test.h"
#include "ads/rewarded_panels.h"
#include "analytics/zorv_analysis_manager.h"
#include "analytics/zorv_session_time_manager.h"
#include "content/review_templates.h"
#include "content/scenes.h"
#include "device/device_settings_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/main_thread_dispatcher.h"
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
  counter.AddComponent<AdsCounter>();
  counter.SetActive(false);
  ad.AdsCounterPanel = counter.GetHandle();
  BuildRewardedPanels(ad, obj);

  // The review hook a high rating starts.
  ad.iapInstance = obj.AddComponent<InappReviewManager>().HandleAs<InAppReviewHook>();

  e.CreateObject("PluginCallbacksTest").AddComponent<PluginCallbacksTest>();
}

}  // namespace zorv

#include "ads/ad_controller.h"

#include <algorithm>
#include <exception>
#include <sstream>

#include "ad_policy/ad_constants.h"
#include "device/connection_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/services/device_info.h"
#include "platform/services/remote_config.h"
#include "platform/world/screen.h"

namespace zorv {

namespace {

bool Parked(const std::vector<AdType>& list, AdType type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

void Park(std::vector<AdType>& list, AdType type) {
  if (!Parked(list, type)) list.push_back(type);
}

std::string Seconds(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// True when the format was there.
bool Unpark(std::vector<AdType>& list, AdType type) {
  auto it = std::find(list.begin(), list.end(), type);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

void AdController::OnCreate() {
  if (!ClaimInstance(Active_DontdestroyOnLoad)) return;
  self_ = HandleAs<AdController>();
  mainQueue_ = &engine().services().GetOrCreate<MainThreadQueue>();
  SetUpBanners();
  if (GameObject* settings = engine().Instantiate("RemoteDeviceSettings", &gameObject())) {
    if (auto* manager = settings->GetComponent<DeviceSettingsManager>())
      remoteDeviceSettings = manager->HandleAs<DeviceSettingsManager>();
  }
}

void AdController::OnEnable() {
  if (!IsInstance()) return;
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
  Handle<AdController> self = self_;
  // The analytics manager forwards paid impressions only while this setting says so.
  if (fbhandler && !fbhandler->sendAdPaidEvents) {
    fbhandler->sendAdPaidEvents = [self] {
      const AdController* c = self.Get();
      return c != nullptr && c->sendAdPaidEvents;
    };
  }
  Network::IsAvailable([self](ConnectionResult result) {
    if (AdController* c = self.Get()) c->OnInternetProcessComplete(result);
  });
}

void AdController::OnDestroy() {
  TearDownBanners();
  if (lowMemorySubscription_ != 0) {
    if (auto* device = engine().services().Find<DeviceInfo>()) device->RemoveLowMemoryListener(lowMemorySubscription_);
    lowMemorySubscription_ = 0;
  }
  ReleaseInstance();
}

void AdController::CheckMyInternet() {
  using namespace ZorvInternetAvailability;
  Network::IsAvailable([](ConnectionResult result) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) return;
    engine->log().Info(result == ConnectionResult::Working ? "Internet Available" : "Internet Not Available");
  });
}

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
  admobInitialized_ = true;

  if (auto* device = engine().services().Find<DeviceInfo>()) {
    Handle<AdController> self = self_;
    lowMemorySubscription_ = device->AddLowMemoryListener([self] {
      if (AdController* c = self.Get()) c->OnLowMemory();
    });
  }
  AdListeners::LoadNextSceneMethod();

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
  sdk->SetRequestConfiguration(std::move(configuration));
  sdk->Initialize(OnMainWith<AdsInitStatus>(
      [](AdController& c, const AdsInitStatus& status) { c.HandleInitCompleteAction(status); }));
}

void AdController::HandleInitCompleteAction(const AdsInitStatus& status) {
  for (const auto& [name, adapter] : status.adapters) {
    engine().log().Info(adapter.ready ? "------ Adapter: " + name + " is initialized. ------"
                                      : "------ Adapter: " + name + " not ready. ------");
  }
  engine().log().Info("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------");
  LoadAds();
}

void AdController::LoadAds() {
  StartSequence(ReportSequence());
  StartSequence(StartupLoadSequence());
}

Sequence AdController::ReportSequence() {
  co_await WaitRealtime(10.0);
  if (!fbhandler) co_return;
  fbhandler->DeviceSettings(std::string(DeviceSettingName(deviceSettingMode)));
  if (fbhandler && !deviceModel.empty() && !deviceGraphicsMemory.empty())
    fbhandler->checkGraphicMemory(deviceModel, deviceGraphicsMemory);
}

Sequence AdController::StartupLoadSequence() {
  if (AdConstants::isLowEndDevice || AdConstants::limitAds) co_return;
  co_await WaitRealtime(2.0);
  canShowAds = true;
  isFirstAdsFlowdone = true;
  LoadAd(AdType::INTERSTITIAL);
  co_await WaitRealtime(2.0);
  LoadAd(AdType::STATIC);
  co_await WaitRealtime(2.0);
}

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

bool AdController::AdmitInterstitialFamily(AdType type) {
  if (isRewardedAdBeingRequested || isRewardedInterstitialAdBeingRequested) {
    Park(methodstobeloaded, type);
    return false;
  }
  Unpark(methodstobeloaded, type);
  return true;
}

bool AdController::AdmitRewardedFamily(AdType type) {
  if (isStaticAdBeingRequested || isInterstitialAdBeingRequested) {
    Park(methodstobeloaded, type);
    return false;
  }
  Unpark(methodstobeloaded, type);
  return true;
}

void AdController::LoadParkedInterstitialFamily() {
  // Each entry leaves the list before its request, which may park it again.
  if (Unpark(methodstobeloaded, AdType::STATIC)) RequestAndLoadStaticlAd();
  if (Unpark(methodstobeloaded, AdType::INTERSTITIAL)) RequestAndLoadInterstitialAd();
}

void AdController::DropParkedRewardedFamily() {
  Unpark(methodstobeloaded, AdType::REWARDED);
  Unpark(methodstobeloaded, AdType::REWARDED_INTERSTITIAL);
}

void AdController::LimitDevice() { AdConstants::limitAds = true; }
void AdController::unLimitDevice() { AdConstants::limitAds = false; }

void AdController::LowDeviceCheck() {
  if (useRemoteConfig) FetchFireBase();
}

void AdController::TimeScaleValue(float val) { engine().clock().SetTimeScale(val); }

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

// ---- remote configuration ----

void AdController::FetchFireBase() {
  try {
    FetchDataAsync();
  } catch (const std::exception& e) {
    engine().log().Error(e.what());
    fetch_ = 0;
    InitializeAdmob();
  }
}

void AdController::FetchDataAsync() {
  auto* remote = engine().services().Find<RemoteConfig>();
  if (remote == nullptr) {
    engine().log().Warning("No remote configuration: the built-in device settings are used");
    InitializeAdmob();
    return;
  }
  const std::uint64_t fetch = ++fetchSerial_;
  fetch_ = fetch;
  Handle<AdController> self = self_;
  auto error = remote->FetchAsync(0, [self, fetch](const RemoteFetchTask& task) {
    AdController* c = self.Get();
    if (c == nullptr || c->fetch_ != fetch) return;  // timed out meanwhile
    c->fetch_ = 0;
    c->FetchComplete(task);
  });
  if (error) {
    fetch_ = 0;
    engine().log().Error(*error);
    InitializeAdmob();
    return;
  }
  StartSequence(FetchTimeout(fetch));
}

Sequence AdController::FetchTimeout(std::uint64_t fetch) {
  co_await WaitRealtime(remoteFetchTimeout);
  if (fetch_ != fetch) co_return;
  fetch_ = 0;
  engine().log().Warning("Fetch timed out: the built-in device settings are used");
  InitializeAdmob();
}

void AdController::FetchComplete(const RemoteFetchTask& task) {
  bool ended = false;  // InitializeAdmob has been reached for this fetch
  try {
    ZorvAnalysisManager* analytics = fbhandler.Get();
    auto report = [analytics](const char* name) {
      if (analytics) analytics->sendRemoteConfigAnalytics(name);
    };
    if (task.IsCanceled) {
      report("FETCH_CANCELED");
      engine().log().Info("Fetch canceled.");
    } else if (task.IsFaulted) {
      report("FETCH_ERROR");
      engine().log().Info("Fetch encountered an error.");
    } else if (task.IsCompleted) {
      report("FETCH_COMPLETED");
      engine().log().Info("Fetch completed successfully!");
    }
    auto* remote = engine().services().Find<RemoteConfig>();
    ZORV_GUARD(remote != nullptr);
    const RemoteConfigInfo info = remote->Info();
    switch (info.lastFetchStatus) {
      case LastFetchStatus::Success: {
        Handle<AdController> self = self_;
        remote->ActivateAsync([self](bool) {
          AdController* c = self.Get();
          if (c == nullptr) return;
          auto* r = c->engine().services().Find<RemoteConfig>();
          const double fetchTime = r ? r->Info().fetchTime : 0;
          c->engine().log().Info("Remote data loaded and ready (last fetch time " + Seconds(fetchTime) + ").");
        });
        ended = true;
        FetchKeysFromFirebase();
        break;
      }
      case LastFetchStatus::Failure:
        if (analytics) analytics->sendRemoteConfigDeviceAnalytics("LOCAL_JSON");
        engine().log().Info(AdConstants::Colorize("Firebase Local Json Activated", "Red", true));
        ended = true;
        InitializeAdmob();
        if (info.lastFetchFailureReason == FetchFailureReason::Throttled) {
          report("FETCH_COMPLETED_UNZIPPING_THROTTLED");
          engine().log().Info("Fetch throttled until " + Seconds(info.throttledEndTime));
        } else if (info.lastFetchFailureReason == FetchFailureReason::Error) {
          report("FETCH_COMPLETED_UNZIPPING_ERROR");
          engine().log().Info("Fetch failed for unknown reason");
        }
        break;
      case LastFetchStatus::Pending:
        report("FETCH_COMPLETED_UNZIPPED_PENDING");
        engine().log().Info("Latest Fetch call still pending.");
        // Waiting on would leave the game on its first scene: go on with the built-in document.
        ended = true;
        InitializeAdmob();
        break;
    }
  } catch (const std::exception& e) {
    engine().log().Error(e.what());
  }
  if (!ended) InitializeAdmob();
}

void AdController::FetchKeysFromFirebase() {
  try {
    auto* remote = engine().services().Find<RemoteConfig>();
    fetchValue = remote ? remote->AllValues() : RemoteValues{};
    FirebaseRemoteConfigSuccess(fetchValue);
    for (const auto& [key, value] : fetchValue) {
      // The document's key may be given as a part of the configured name.
      if (!key.empty() && remoteConfigJsonVariablsName.find(key) != std::string::npos) {
        if (!value.empty()) jsonDefaultValue = value;
        break;
      }
    }
  } catch (const std::exception& e) {
    engine().log().Error(e.what());
  }
  if (fbhandler) fbhandler->sendRemoteConfigDeviceAnalytics("ONLINE_JSON");
  engine().log().Info(AdConstants::Colorize("Firebase Online Json Activated", "Green", true));
  InitializeAdmob();
}

void AdController::FirebaseRemoteConfigSuccess(const RemoteValues& values) {
  AdListeners::FirebaseRemoteConfigSuccess(values);
}

}  // namespace zorv

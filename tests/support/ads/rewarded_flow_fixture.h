#pragma once
// A controller set up for the rewarded flow on the scripted SDK: both rewarded units, the
// confirmation panel, the countdown, the two notice templates, a network, and a main menu
// and a HUD that record the outcomes they are given.
#include <cstdint>
#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/reward_confirmation_popup.h"
#include "ads/reward_receiver.h"
#include "ads/rewarded_ads_counter.h"
#include "platform/engine/engine.h"
#include "platform/services/device_info.h"
#include "platform/services/main_thread_dispatcher.h"
#include "scripted_ads_sdk.h"

namespace zorv::testing_support {

// The request an outcome answers, as a screen reads it while the outcome is delivered.
inline std::uint64_t AnsweredRequest() {
  return AdController::instance ? AdController::instance->LatestRewardRequestId() : 0;
}

class MenuRecorder : public Component, public MenuRewardReceiver {
 public:
  void GiveRewardAfterAd(bool value) override {
    outcomes.push_back(value);
    requests.push_back(AnsweredRequest());
  }
  std::vector<bool> outcomes;
  std::vector<std::uint64_t> requests;
};

class HudRecorder : public Component, public GameplayRewardReceiver {
 public:
  void GiveRewardInGamePlayAfterAd(bool value) override {
    outcomes.push_back(value);
    requests.push_back(AnsweredRequest());
  }
  std::vector<bool> outcomes;
  std::vector<std::uint64_t> requests;
};

struct RewardedFlow {
  static constexpr double kCounterSeconds = 0.5;

  explicit RewardedFlow(Engine& e) : engine(e) {
    queue = &engine.services().GetOrCreate<MainThreadQueue>();
    device = &engine.services().Emplace<DeviceInfo>();
    sdk = &ScriptedAdsSdk::Install(engine);
    engine.resources().Register("internetNotAvailable", [](GameObject&) {});
    engine.resources().Register("rewardedAdNotAvailable", [](GameObject&) {});

    GameObject& root = engine.CreateObject("AdController");
    ad = &root.AddComponent<AdController>();
    ad->ANDROID_Rewarded = "rewarded-unit";
    ad->ANDROID_Rewarded_Interstitial = "rewarded-interstitial-unit";
    ad->internetNotAvailable = "internetNotAvailable";
    ad->rewardedAdNotAvailable = "rewardedAdNotAvailable";

    GameObject& panelObject = engine.CreateObject("RewardConfirmationPanel", &root);
    panel = &panelObject.AddComponent<RewardConfirmationPopup>();
    panelObject.SetActive(false);
    ad->RewardConfirmationPanel = panelObject.GetHandle();

    GameObject& counterObject = engine.CreateObject("RewardAdsCounter", &root);
    counterObject.AddComponent<RewardedAdsCounter>().seconds = kCounterSeconds;
    counterObject.SetActive(false);
    ad->RewardAdsCounter = counterObject.GetHandle();

    menuObject = &engine.CreateObject("MainMenu");
    menu = &menuObject->AddComponent<MenuRecorder>();
    hudObject = &engine.CreateObject("HUD");
    hud = &hudObject->AddComponent<HudRecorder>();
    hudObject->SetActive(false);

    engine.RunFrame();  // the controller's start-up hooks run here
    Online();
  }

  // Loading is open: the first loads are done, the network and both formats are on.
  void Online() {
    ad->canShowAds = true;
    ad->isFirstAdsFlowdone = true;
    AdConstants::isInternetAvaialble = true;
    AdConstants::showRewardedAd = true;
    AdConstants::showRewardedInterstitialAd = true;
    device->SetReachability(NetworkReachability::ViaLocalNetwork);
  }
  void InGameplay() {
    menuObject->SetActive(false);
    hudObject->SetActive(true);
  }

  // A rewarded ad loaded by an earlier request, still unshown.
  void PreloadRewarded() {
    ad->RequestAndLoadRewardedAd();
    sdk->Latest(ScriptedFormat::Rewarded)->RaiseLoaded();
    engine.RunFrame();
  }
  // The screen's request and the player's answer on the panel.
  void AskAndAccept() {
    ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
    panel->Accept();
  }
  // Runs past the countdown and the decision that may follow it.
  void RunCounterOut() { engine.RunSeconds(kCounterSeconds + 0.05); }
  void RunDecision() { engine.RunSeconds(0.3); }

  // The ad the controller showed since the last call; nullptr when it showed none.
  [[nodiscard]] std::shared_ptr<ScriptedAdCore> TakeShown() {
    std::shared_ptr<ScriptedAdCore> found;
    for (auto& core : sdk->cores)
      if (core->shows > 0 && !core->taken) found = core;
    if (found) found->taken = true;
    return found;
  }
  // The player watching a shown ad to the end, or closing it early.
  void Watch(ScriptedAdCore& shown) {
    shown.RaiseOpening();
    shown.RaiseEarned();
    shown.RaiseClosed();
  }
  void CloseEarly(ScriptedAdCore& shown) {
    shown.RaiseOpening();
    shown.RaiseClosed();
  }

  [[nodiscard]] std::vector<bool> Outcomes() const {
    std::vector<bool> all = menu->outcomes;
    all.insert(all.end(), hud->outcomes.begin(), hud->outcomes.end());
    return all;
  }

  Engine& engine;
  MainThreadQueue* queue = nullptr;
  DeviceInfo* device = nullptr;
  ScriptedAdsSdk* sdk = nullptr;
  AdController* ad = nullptr;
  RewardConfirmationPopup* panel = nullptr;
  GameObject* menuObject = nullptr;
  GameObject* hudObject = nullptr;
  MenuRecorder* menu = nullptr;
  HudRecorder* hud = nullptr;
};

}  // namespace zorv::testing_support

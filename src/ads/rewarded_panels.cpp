#include "ads/rewarded_panels.h"

#include <string>

#include "ads/ad_controller.h"
#include "ads/reward_confirmation_popup.h"
#include "ads/rewarded_ads_counter.h"
#include "platform/engine/engine.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

constexpr const char* kInternetNotice = "internetNotAvailable";
constexpr const char* kNoAdNotice = "rewardedAdNotAvailable";

Text& AddText(Engine& engine, GameObject& parent, std::string name, std::string text = {}) {
  return engine.CreateObject(std::move(name), &parent).AddComponent<Text>(std::move(text));
}

}  // namespace

void BuildRewardedPanels(AdController& ad, GameObject& parent) {
  Engine& engine = ad.engine();

  GameObject& panel = engine.CreateObject("RewardConfirmationPanel", &parent);
  auto& popup = panel.AddComponent<RewardConfirmationPopup>();
  popup.questionText = AddText(engine, panel, "RewardConfirmationText").HandleAs<Text>();
  const Handle<RewardConfirmationPopup> popupHandle = popup.HandleAs<RewardConfirmationPopup>();
  auto& accept = engine.CreateObject("Accept", &panel).AddComponent<Button>();
  accept.onClick.Add("ShowRewardedAdWithOrWithoutConfirmatation", "false", [popupHandle] {
    if (auto* p = popupHandle.Get()) p->Accept();
  });
  auto& decline = engine.CreateObject("Decline", &panel).AddComponent<Button>();
  decline.onClick.Add("Decline", [popupHandle] {
    if (auto* p = popupHandle.Get()) p->Decline();
  });
  panel.SetActive(false);
  ad.RewardConfirmationPanel = panel.GetHandle();

  GameObject& counter = engine.CreateObject("RewardAdsCounter", &parent);
  auto& countdown = counter.AddComponent<RewardedAdsCounter>();
  countdown.counterText = AddText(engine, counter, "CounterText").HandleAs<Text>();
  counter.SetActive(false);
  ad.RewardAdsCounter = counter.GetHandle();

  ad.internetNotAvailable = kInternetNotice;
  ad.rewardedAdNotAvailable = kNoAdNotice;
}

void RegisterRewardedNoticeTemplates(Resources& resources) {
  resources.Register(kInternetNotice, [](GameObject& object) {
    object.AddComponent<Text>("No internet connection. Please try again later.");
  });
  resources.Register(kNoAdNotice, [](GameObject& object) {
    object.AddComponent<Text>("No video available right now. Please try again later.");
  });
}

}  // namespace zorv

/*
 * Builds the scene the promotion tests run in and gives them short ways to act on it and look at
 * it. SetUp goes through Build, which installs the services and the template, puts the controller,
 * the analytics and the promotion manager on one object, and runs a frame so that start-up is over
 * before a test body begins. Tests then call the manager, reach the open dialog by its object name
 * and its controls by child name, and read the results from the recorders and the sent events. The
 * connectivity flag and the close listeners are static, so they do not belong to one test's
 * engine.
 */
#pragma once
// A fresh engine with an ad controller whose banner calls are recorded, the analytics manager
// beside it, the cross-promotion manager with three cards of the test's own, and the game's
// dialog template. Real time is the simulated clock's, driven here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ads/ad_controller.h"
#include "analytics/zorv_analysis_manager.h"
#include "content/promo_templates.h"
#include "platform/engine/engine.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/device_info.h"
#include "promo/cross_promo_manager.h"
#include "promo/cross_promotion_dialog.h"

namespace zorv::testing {

// The controller without its network start-up; the native banner calls are what it records.
class BannerRecordingController : public AdController {
 public:
  int nativeHides = 0;
  void HideBannerAd(BannerAdTypes type) override {
    // Other banner types are ignored, and the base class is not called, so a hide is counted but
    // not carried out.
    if (type == BannerAdTypes::NATIVE) ++nativeHides;
  }

 private:
  void OnStart() override {}
};

// Counts what a closed dialog hands back to the game.
class CloseRecorder : public Component {
 public:
  int rewards = 0, staticClosed = 0, videoClosed = 0;
  // Lets a test follow several closes in turn, each counted from zero.
  void Clear() noexcept { rewards = staticClosed = videoClosed = 0; }

 private:
  // The listeners are static and the callbacks capture this object, so each subscription made here
  // has its match in OnDisable. One left behind could call into a destroyed recorder.
  void OnEnable() override {
    AdListeners::gaveRewardMethod.Subscribe(*this, [this] { ++rewards; });
    AdListeners::staticAdClosedMethod.Subscribe(*this, [this] { ++staticClosed; });
    AdListeners::videoAdClosedMethod.Subscribe(*this, [this] { ++videoClosed; });
  }
  void OnDisable() override {
    AdListeners::gaveRewardMethod.Unsubscribe(*this);
    AdListeners::staticAdClosedMethod.Unsubscribe(*this);
    AdListeners::videoAdClosedMethod.Unsubscribe(*this);
  }
};

// Makes a card with a promo picture of one opaque black pixel and no icon or background set. The
// title has been moved into the card by the time the picture is named, so the name is built from
// the card's member: "Alpha" gives "Alpha_promo".
[[nodiscard]] inline CrossPromoCard Card(std::string title, std::string bundle) {
  auto card = std::make_shared<CrossPromoCreater>();
  card->game_Title = std::move(title);
  card->bundle_Id = std::move(bundle);
  card->sprite_Promo = PromoSprite{card->game_Title + "_promo", 1, 1, {0, 0, 0, 255}};
  return card;
}

class PromoFixture : public ::testing::Test {
 protected:
  void SetUp() override { Build(ScreenOrientation::LandscapeLeft); }

  // Takes the orientation as an argument so that a derived fixture can override SetUp and start in
  // another one.
  void Build(ScreenOrientation orientation) {
    ScreenProfile screen;
    screen.orientation = orientation;
    device = &engine.services().Emplace<DeviceInfo>(DeviceProfile{}, screen, InstalledPackagesProfile{},
                                                    NetworkReachability::ViaLocalNetwork);
    app = &engine.services().GetOrCreate<AppAnalyticsService>();
    RegisterCrossPromoTemplates(engine.resources(), engine.log());
    GameObject& root = engine.CreateObject("AdController");
    ad = &root.AddComponent<BannerRecordingController>();
    ad->showCrossPromotions = true;
    auto& analytics = root.AddComponent<ZorvAnalysisManager>();
    analytics.analyticsType = AnalyticsType::FIREBASE;
    ad->fbhandler = analytics.HandleAs<ZorvAnalysisManager>();
    manager = &root.AddComponent<CrossPromoManager>();
    // Assigned rather than appended, so whatever the manager held before, the list is now just
    // these three in this order.
    manager->crossPromos = {Card("Alpha", "com.zorv.alpha"), Card("Beta", "com.zorv.beta"),
                            Card("Gamma", "com.zorv.gamma")};
    closes = &engine.CreateObject("CloseRecorder").AddComponent<CloseRecorder>();
    AdConstants::isInternetAvaialble = true;
    // The components were only added so far; this frame runs their start-up hooks, after the
    // cards, the analytics link and the connectivity flag are in place.
    engine.RunFrame();
  }

  // Gives nullptr while no dialog is open, and the helpers below pass that on instead of failing.
  [[nodiscard]] GameObject* Dialog() const { return engine.FindObject("ZorvCrossPromotions"); }
  [[nodiscard]] CrossPromotionDialog* DialogView() const {
    GameObject* d = Dialog();
    return d ? d->GetComponent<CrossPromotionDialog>() : nullptr;
  }
  [[nodiscard]] GameObject* Part(const char* name) const {
    GameObject* d = Dialog();
    return d ? d->FindDescendant(name) : nullptr;
  }
  template <class T>
  [[nodiscard]] T* PartAs(const char* name) const {
    GameObject* o = Part(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // False covers a closed dialog, a missing child, a child without a button and a button that
  // refuses the press, so one assertion on the result is enough.
  bool Press(const char* name) const {
    auto* b = PartAs<Button>(name);
    return b != nullptr && b->Press();
  }
  // The ad reports sent ("CP_REWARD", ...), in order.
  [[nodiscard]] std::vector<std::string> Reports() const {
    // Events under other names are skipped. An ad report without a first parameter, or with one
    // that is not a string, throws and so fails the test.
    std::vector<std::string> out;
    for (const auto& e : app->Sent())
      if (e.name == "Ads_Analysis") out.push_back(std::get<std::string>(e.parameters.at(0).value));
    return out;
  }

  // The engine owns the services and components that the pointers below refer to; they are null
  // until Build has run.
  Engine engine;
  DeviceInfo* device = nullptr;
  AppAnalyticsService* app = nullptr;
  BannerRecordingController* ad = nullptr;
  CrossPromoManager* manager = nullptr;
  CloseRecorder* closes = nullptr;
};

}  // namespace zorv::testing

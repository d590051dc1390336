// The ad test panel: what each button asks of the controller, the rewarded request that a
// loaded ad makes unnecessary, the connectivity answer and the log mirror.
#include "ads/testing_ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_sandbox_rig.h"
#include "ads/ad_controller.h"
#include "device/connection_manager.h"
#include "engine_fixture.h"
#include "platform/engine/game_object.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

using ZorvInternetAvailability::ConnectionResult;

// Records the banner operations and show requests the panel makes.
class RecordingController : public AdController {
 public:
  // Each override only notes the call and never reaches the AdController version, so the button
  // tests need no ad SDK behind the controller.
  void ShowBannerAd() override { calls.emplace_back("ShowBannerAd"); }
  void HideBannerAd() override { calls.emplace_back("HideBannerAd"); }
  void HideBannerAd(BannerAdTypes type) override {
    // The argument goes into the recorded text, which keeps this overload apart from the one
    // without arguments: HideAdaptiveBanner must leave "HideBannerAd(ADAPTIVE)", HideBanner plain
    // "HideBannerAd".
    calls.push_back("HideBannerAd(" + std::string(BannerAdTypeName(type)) + ")");
  }
  void showNativeBannerAd() override { calls.emplace_back("showNativeBannerAd"); }
  void hideNativeBannerAd() override { calls.emplace_back("hideNativeBannerAd"); }
  void DestroyBannerAd(BannerAdTypes type) override {
    calls.push_back("DestroyBannerAd(" + std::string(BannerAdTypeName(type)) + ")");
  }
  void ShowAd(AdType type) override { calls.push_back("ShowAd(" + std::string(AdTypeName(type)) + ")"); }
  std::vector<std::string> calls;
};

class TestingAdsTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    GameObject& panelObject = engine.CreateObject("TestingAds");
    panel = &panelObject.AddComponent<TestingAds>();
    debug = &engine.CreateObject("debugText", &panelObject).AddComponent<Text>();
    panel->debugText = debug->HandleAs<Text>();
    engine.RunFrame();
  }
  [[nodiscard]] int Lines(const std::string& text) const { return capture.TimesLogged(text); }

  TestingAds* panel = nullptr;
  Text* debug = nullptr;
};

// One row of the button table: the panel method to press and the exact text RecordingController
// must note for it. The button name only labels a failure.
struct Press {
  const char* button;
  void (TestingAds::*op)();
  const char* call;
};

TEST_F(TestingAdsTest, EachButtonMakesItsOneCallOnTheController) {
  const Press presses[] = {
      {"ShowBanner", &TestingAds::ShowBanner, "ShowBannerAd"},
      {"HideBanner", &TestingAds::HideBanner, "HideBannerAd"},
      {"DestroyBanner", &TestingAds::DestroyBanner, "DestroyBannerAd(BANNER)"},
      {"HideAdaptiveBanner", &TestingAds::HideAdaptiveBanner, "HideBannerAd(ADAPTIVE)"},
      {"DestroyAdaptiveBanner", &TestingAds::DestroyAdaptiveBanner, "DestroyBannerAd(ADAPTIVE)"},
      {"ShowNativeBanner", &TestingAds::ShowNativeBanner, "showNativeBannerAd"},
      {"HideNativeBanner", &TestingAds::HideNativeBanner, "hideNativeBannerAd"},
      {"DestroyNativeBanner", &TestingAds::DestroyNativeBanner, "DestroyBannerAd(NATIVE)"},
      // The show buttons go through the game state, as the screens do.
      {"ShowStaticAd", &TestingAds::ShowStaticAd, "ShowAd(STATIC)"},
      {"ShowInterstitilAd", &TestingAds::ShowInterstitilAd, "ShowAd(INTERSTITIAL)"},
      {"ShowRewardedAd", &TestingAds::ShowRewardedAd, "ShowAd(REWARDED)"},
      {"ShowRewardedInterstitialAd", &TestingAds::ShowRewardedInterstitialAd, "ShowAd(REWARDED_INTERSTITIAL)"},
  };
  // Without a controller every button does nothing.
  for (const Press& p : presses) std::invoke(p.op, panel);

  // The controller is added only after the first pass over the table, so that pass really ran
  // without one. The frame lets the new component start before a button looks for it.
  auto& ad = engine.CreateObject("AdController").AddComponent<RecordingController>();
  engine.RunFrame();
  for (const Press& p : presses) {
    SCOPED_TRACE(p.button);
    // Cleared before each press, so comparing with a one-element list proves that the button made
    // exactly this call and no second one.
    ad.calls.clear();
    std::invoke(p.op, panel);
    EXPECT_EQ(ad.calls, std::vector<std::string>{p.call});
  }
  // Pressed again one by one, because currentState is a single shared value: during the loop a
  // later button could have overwritten what an earlier one set.
  panel->ShowStaticAd();
  EXPECT_EQ(AdConstants::currentState, AdConstants::States::OnPause);
  panel->ShowInterstitilAd();
  EXPECT_EQ(AdConstants::currentState, AdConstants::States::OnGameOver);
}

TEST_F(TestingAdsTest, TheTextWidgetsSizeIsRecordedWhenThePanelIsEnabled) {
  EXPECT_EQ(panel->textSize, (Vec2{0, 0})) << "a widget without a layout has no size";
  auto& layout = debug->gameObject().AddComponent<RectTransform>();
  layout.Place(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{300, 120});
  EXPECT_EQ(panel->textSize, (Vec2{0, 0})) << "recorded on enabling only";
  panel->gameObject().SetActive(false);
  panel->gameObject().SetActive(true);
  EXPECT_EQ(panel->textSize, (Vec2{300, 120}));
}

// Calls the callback directly, so each result is tried without a real probe. Both failure results
// must give the same line, and comparing the whole log shows that nothing else is written.
TEST_F(TestingAdsTest, TheInternetAnswerIsLoggedAsAvailableOnlyWhenWorking) {
  const std::pair<ConnectionResult, const char*> cases[] = {
      {ConnectionResult::Working, "========== Internet Available =========="},
      {ConnectionResult::NetorkCardDisabled, "========== Internet Not Available =========="},
      {ConnectionResult::CannotReachWebsite, "========== Internet Not Available =========="},
  };
  for (const auto& [result, line] : cases) {
    SCOPED_TRACE(std::string(ZorvInternetAvailability::ConnectionResultName(result)));
    logLines.clear();
    panel->InternetCallback(result);
    EXPECT_EQ(logLines, std::vector<std::string>{line});
  }
}

TEST_F(TestingAdsTest, CheckInternetRunsTheConnectivityCheckWithThePanelsAnswer) {
  panel->CheckInternet();
  EXPECT_TRUE(logLines.empty()) << "no controller: the button does nothing";

  engine.CreateObject("AdController").AddComponent<RecordingController>();
  engine.RunFrame();
  // Known to work already: the check answers at once, without probing.
  AdConstants::isInternetAvaialble = true;
  logLines.clear();
  panel->CheckInternet();
  EXPECT_EQ(Lines("========== Internet Not Available =========="), 1);
}

// The mirror replaces its text instead of appending: after "first" and "second" the widget holds
// the rule and "second" alone. Switching the panel off freezes that text, and switching it on
// again resumes with the next line, without catching up on "while off".
TEST_F(TestingAdsTest, TheLogMirrorShowsTheLatestLineOnlyWhileThePanelIsEnabled) {
  engine.log().Info("first");
  engine.log().Warning("second");
  EXPECT_EQ(debug->text, std::string(TestingAds::kMirrorRule) + "second");

  panel->SetEnabled(false);
  engine.log().Info("while off");
  EXPECT_EQ(debug->text, std::string(TestingAds::kMirrorRule) + "second");

  panel->SetEnabled(true);
  engine.log().Info("on again");
  EXPECT_EQ(debug->text, std::string(TestingAds::kMirrorRule) + "on again");

  // A panel without a text widget, or whose widget has gone, only listens.
  engine.Destroy(debug->gameObject());
  // The frame lets the destruction take effect. From here on the raw debug pointer must not be
  // used, so the test asks the panel's handle instead.
  engine.RunFrame();
  engine.log().Info("after the widget");
  EXPECT_FALSE(panel->debugText);
}

// The request buttons against the sandbox ad network.
class TestingAdsRequestTest : public ::testing::Test, public testing_support::AdSandboxRig {
 protected:
  // Used both to set up the sandbox and to time the waits. Tests run 0.05 s longer than this, so a
  // load has finished before its result is checked.
  static constexpr double kLoadLatency = 0.1;

  void SetUp() override {
    InstallServices(testing_support::QuickNetwork(kLoadLatency));
    ad = &engine.CreateObject("AdController").AddComponent<AdController>();
    ad->ANDROID_Static = "static-unit";
    ad->ANDROID_Interstitial = "interstitial-unit";
    ad->ANDROID_Rewarded = "rewarded-unit";
    ad->ANDROID_Rewarded_Interstitial = "rewarded-interstitial-unit";
    panel = &engine.CreateObject("TestingAds").AddComponent<TestingAds>();
    // Start-up runs offline and its own loads refuse themselves; then the network comes.
    RunStartUpOffline();
    ASSERT_TRUE(ad->isFirstAdsFlowdone);
    GoOnline();
  }
  [[nodiscard]] int Loads(const std::string& unit) const { return Count(unit, "load"); }

  AdController* ad = nullptr;
  TestingAds* panel = nullptr;
};

TEST_F(TestingAdsRequestTest, EachRequestButtonLoadsItsFormat) {
  const std::pair<void (TestingAds::*)(), const char*> presses[] = {
      {&TestingAds::RequestStaticAd, "static-unit"},
      {&TestingAds::RequestInterstitilAd, "interstitial-unit"},
      {&TestingAds::RequestRewardedAd, "rewarded-unit"},
      {&TestingAds::RequestRewardedInterstitialAd, "rewarded-interstitial-unit"},
  };
  for (const auto& [op, unit] : presses) {
    SCOPED_TRACE(unit);
    // Taken before the press, so the check measures this button's own effect: exactly one more
    // load for its unit, whatever was recorded earlier.
    const int before = Loads(unit);
    std::invoke(op, panel);
    engine.RunSeconds(kLoadLatency + 0.05);
    EXPECT_EQ(Loads(unit), before + 1);
  }
}

TEST_F(TestingAdsRequestTest, ARewardedRequestWhileARewardedAdIsLoadedRequestsNothing) {
  panel->RequestRewardedAd();
  engine.RunSeconds(kLoadLatency + 0.05);
  // The second press only means something if an ad is really loaded, so the test stops here
  // otherwise. The count of exactly 1 also shows that start-up recorded no rewarded load.
  ASSERT_TRUE(ad->IsRewardedAdAvailable());
  ASSERT_EQ(Loads("rewarded-unit"), 1);

  panel->RequestRewardedAd();
  engine.RunSeconds(kLoadLatency + 0.05);
  // The wait before this check is long enough for a second load to appear, so an unchanged count
  // means the loaded ad made the request unnecessary.
  EXPECT_EQ(Loads("rewarded-unit"), 1);
}

}  // namespace
}  // namespace zorv

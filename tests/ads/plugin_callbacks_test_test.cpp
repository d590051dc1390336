// The ad-event listener: the line each notification writes, the failed banner it removes, the
// rate dialog it opens and the scene it moves on to. The controller is a recording double so
// the banner removals can be seen whatever the banner code does with them.
#include "ads/plugin_callbacks_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ads/ad_controller.h"
#include "engine_fixture.h"
#include "platform/engine/game_object.h"
#include "platform/services/device_info.h"

namespace zorv {
namespace {

// Raises the ad notifications through AdListeners and checks what PluginCallbacksTest does in
// answer, reading the captured log, the objects in the engine and the removals the double has
// recorded. The fixture puts the listener in place first and leaves the controller to each test,
// because the listener has to work with and without one. The log adds up over a whole test, so a
// check either compares counts before and after or expects a running total, while the removal list
// is cleared between steps. The scene test at the end builds its own engines and does not use the
// fixture.
class BannerRecordingController : public AdController {
 public:
  // Records the request without calling the base class, so no banner code runs. Order and repeats
  // are kept, so comparing the list with a one-element vector also proves that the removal came
  // exactly once.
  void DestroyBannerAd(BannerAdTypes type) override { destroyed.push_back(type); }
  std::vector<BannerAdTypes> destroyed;
};

class PluginCallbacksTestTest : public testing_support::EngineFixture {
 protected:
  // Both dialog templates are registered before the listener exists, so any test can open either
  // one. The frame at the end lets the new listener go through a first update before a test raises
  // anything.
  void SetUp() override {
    device = &engine.services().Emplace<DeviceInfo>();
    // Stand-ins for the game's dialog templates: only which one is made matters here.
    engine.resources().Register(PluginCallbacksTest::kLandscapeRateDialog, [](GameObject&) {});
    engine.resources().Register(PluginCallbacksTest::kPortraitRateDialog, [](GameObject&) {});
    listener = &engine.CreateObject("PluginCallbacksTest").AddComponent<PluginCallbacksTest>();
    engine.RunFrame();
  }
  // showLogs is set before the frame, so the controller's first update already sees it. The
  // assertion makes sure AdController::instance is this double, since removals sent to another
  // controller would not be recorded. A failed ASSERT_EQ returns from this helper and not from the
  // calling test.
  void AddController(bool showLogs = true) {
    ad = &engine.CreateObject("AdController").AddComponent<BannerRecordingController>();
    ad->showLogs = showLogs;
    engine.RunFrame();
    ASSERT_EQ(AdController::instance.Get(), ad);
  }
  [[nodiscard]] int Lines(const std::string& text) const { return capture.TimesLogged(text); }
  [[nodiscard]] bool DialogOpen(const char* name) const { return engine.FindObject(name) != nullptr; }

  DeviceInfo* device = nullptr;
  PluginCallbacksTest* listener = nullptr;
  // Stays null until a test calls AddController.
  BannerRecordingController* ad = nullptr;
};

struct Notification {
  // Serves as the label in a failure trace; nothing is looked up by it.
  const char* list;
  std::function<void()> raise;
  const char* line;
};

// One table drives the enabled, disabled and enabled-again passes, so a row added here is checked
// in all three. Each expected line must match the logged text exactly, down to the count of equals
// signs.
const std::vector<Notification>& Notifications() {
  using L = AdListeners;
  static const std::vector<Notification> all = {
      {"gaveRewardMethod", L::GaveReward, "========== Earned Reward ================="},
      {"noRewardedVideoMethod", L::NoReward,
       "=========================================================== PLUGIN No "
       "Rewards==========================================================="},
      {"cancelRewardedAdMethod", L::CancelRewardedAd, "========== Cancel Reward ================="},
      {"rewardedAdLoadMethod", L::RewardedAdLoaded, "rewarded ad loaded"},
      {"rewardedAdLoadFailedMethod", L::RewardedAdLoadFailed, "Fail to load rewarded ad"},
      {"rewardedAdShowingMethod", L::RewardedAdShowing, "Showing rewarded ad"},
      {"rewardedAdShowingFailedMethod", L::RewardedAdShowingFailed, "Showing Failed rewarded ad"},
      {"rewardedInterstitialAdLoadMethod", L::RewardedInterstitialAdLoaded, "rewarded Interstitial ad loaded"},
      {"rewardedInterstitialAdLoadFailedMethod", L::RewardedInterstitialAdLoadFailed,
       "Fail to load rewarded Interstitial ad"},
      {"rewardedInterstitialAdShowingMethod", L::RewardedInterstitialAdShowing, "Showing rewarded Interstitial ad"},
      {"rewardedInterstitialAdShowingFailedMethod", L::RewardedInterstitialAdShowingFailed,
       "Showing Failed rewarded Interstitial ad"},
      {"reviewDialogMethod", L::PromptRateMenu, "Rate event called"},
      {"bannerLoadingSuccessfulMethod", L::BannerAdLoadingSuccessful, "banner load successful"},
      {"bannerLoadingFailedMethod", L::BannerLoadingFailed, "banner failed to load"},
      {"adaptiveBannerLoadingSuccessfulMethod", L::AdaptiveBannerAdLoadingSuccessful,
       "adaptive banner load successful"},
      {"adaptiveBannerLoadingFailedMethod", L::AdaptiveBannerLoadingFailed, "adaptive banner failed to load"},
      {"nativeBannerShowMethod", L::NativeBannerShow, "native banner load successful"},
      {"nativeBannerLoadingFailedMethod", L::NativeBannerLoadingFailed, "native banner failed to load"},
      {"staticAdLoadMethod", L::StaticAdLoaded, "static ad Loaded Successfully"},
      {"staticAdLoadFailedMethod", L::StaticAdLoadFailed, "static ad Load Failed"},
      {"staticAdShowingMethod", L::StaticAdShowing, "static ad Showing Successfully"},
      {"staticAdShowingFailedMethod", L::StaticAdShowingFailed, "static ad Showing Failed"},
      {"staticAdClosedMethod", L::StaticAdClosed, "static ad closed"},
      {"videoAdLoadMethod", L::VideoAdLoaded, "video ad Loaded Successfully"},
      {"videoAdLoadFailedMethod", L::VideoAdLoadFailed, "video ad Load Failed"},
      {"videoAdShowingMethod", L::VideoAdShowing, "video ad Showing Successfully"},
      {"videoAdShowingFailedMethod", L::VideoAdShowingFailed, "video ad Showing Failed"},
      {"videoAdClosedMethod", L::VideoAdClosed, "video ad closed"},
  };
  return all;
}

TEST_F(PluginCallbacksTestTest, EachNotificationWritesItsLineOnceEvenAfterTheListenerIsEnabledAgain) {
  // The earned-reward row needs a controller with logs on; without one its line is not written and
  // the first pass would fail.
  AddController();
  for (const Notification& n : Notifications()) {
    SCOPED_TRACE(n.list);
    // Counting just before each raise makes the check independent of earlier passes. A line goes
    // from 0 to 1, stays at 1 while disabled, then goes from 1 to 2; a handler subscribed twice
    // would make it 3. No frame runs in between, so the line has to be written during the raise
    // itself.
    const int before = Lines(n.line);
    n.raise();
    EXPECT_EQ(Lines(n.line), before + 1);
  }
  listener->SetEnabled(false);
  for (const Notification& n : Notifications()) {
    SCOPED_TRACE(n.list);
    const int before = Lines(n.line);
    n.raise();
    EXPECT_EQ(Lines(n.line), before) << "heard while disabled";
  }
  listener->SetEnabled(true);
  for (const Notification& n : Notifications()) {
    SCOPED_TRACE(n.list);
    const int before = Lines(n.line);
    n.raise();
    EXPECT_EQ(Lines(n.line), before + 1) << "a handler doubled";
  }
  listener->ShowCrossPromotions();
  EXPECT_EQ(Lines("Show Customized Cross Promotion Here"), 1);
}

TEST_F(PluginCallbacksTestTest, ASecondListenerRemovesItselfWithoutDoublingALine) {
  engine.CreateObject("copy").AddComponent<PluginCallbacksTest>();
  // Raised before any frame has run, so the second listener must already be deaf to notifications
  // at this point, not just after its object has gone.
  AdListeners::CancelRewardedAd();
  EXPECT_EQ(Lines("========== Cancel Reward ================="), 1);
  engine.RunFrame();
  // The whole game object must go, not just its component.
  EXPECT_EQ(engine.FindObject("copy"), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<PluginCallbacksTest>(), listener);
}

TEST_F(PluginCallbacksTestTest, ABannerLoadFailureLogsAndRemovesThatBannerOnly) {
  struct Case {
    std::function<void()> fail;
    const char* line;
    BannerAdTypes kind;
  };
  const Case cases[] = {
      {AdListeners::BannerLoadingFailed, "banner failed to load", BannerAdTypes::BANNER},
      {AdListeners::AdaptiveBannerLoadingFailed, "adaptive banner failed to load", BannerAdTypes::ADAPTIVE},
      {AdListeners::NativeBannerLoadingFailed, "native banner failed to load", BannerAdTypes::NATIVE},
  };
  // Without a controller the line is still written and nothing else happens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    c.fail();
    EXPECT_EQ(Lines(c.line), 1);
  }
  AddController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ad->destroyed.clear();
    c.fail();
    // The total is 2 because the pass without a controller wrote the first line. This needs
    // whole-line counting: "banner failed to load" also ends the adaptive and native lines, so a
    // substring count would give 4 for the first case.
    EXPECT_EQ(Lines(c.line), 2);
    EXPECT_EQ(ad->destroyed, std::vector<BannerAdTypes>{c.kind});
  }
  // A successful load removes nothing.
  ad->destroyed.clear();
  AdListeners::BannerAdLoadingSuccessful();
  AdListeners::AdaptiveBannerAdLoadingSuccessful();
  AdListeners::NativeBannerShow();
  EXPECT_TRUE(ad->destroyed.empty());
}

TEST_F(PluginCallbacksTestTest, AReviewRequestOpensTheTemplateOfTheScreensOrientationAndRemovesTheNativeBanner) {
  struct Case {
    ScreenOrientation orientation;
    const char* opened;
    const char* notOpened;
  };
  const Case cases[] = {
      {ScreenOrientation::Portrait, PluginCallbacksTest::kPortraitRateDialog,
       PluginCallbacksTest::kLandscapeRateDialog},
      {ScreenOrientation::PortraitUpsideDown, PluginCallbacksTest::kPortraitRateDialog,
       PluginCallbacksTest::kLandscapeRateDialog},
      {ScreenOrientation::LandscapeLeft, PluginCallbacksTest::kLandscapeRateDialog,
       PluginCallbacksTest::kPortraitRateDialog},
      {ScreenOrientation::LandscapeRight, PluginCallbacksTest::kLandscapeRateDialog,
       PluginCallbacksTest::kPortraitRateDialog},
  };
  AddController();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(OrientationName(c.orientation)));
    // Changes a copy of the current profile and hands it back, so the other screen values stay as
    // they were.
    ScreenProfile screen = device->Screen();
    screen.orientation = c.orientation;
    device->SetScreen(screen);
    ad->destroyed.clear();
    listener->promptReviewDialog();
    EXPECT_TRUE(DialogOpen(c.opened));
    EXPECT_FALSE(DialogOpen(c.notOpened));
    EXPECT_EQ(ad->destroyed, std::vector<BannerAdTypes>{BannerAdTypes::NATIVE});
    // Clears the way for the next case. Without it the portrait dialog from the second case would
    // still be found in the third, which expects it to be absent. The frame that follows lets the
    // destruction take effect.
    if (GameObject* dialog = engine.FindObject(c.opened)) engine.Destroy(*dialog);
    engine.RunFrame();
  }
}

TEST_F(PluginCallbacksTestTest, AReviewRequestAfterRatingOpensNothingAndKeepsTheNativeBanner) {
  AddController();
  AdConstants::userHasRatedApp();
  ad->destroyed.clear();  // rating itself may remove the standard banner
  AdListeners::PromptRateMenu();
  // The rating is checked before anything else happens, so even the log line is missing.
  EXPECT_EQ(Lines("Rate event called"), 0);
  EXPECT_FALSE(DialogOpen(PluginCallbacksTest::kLandscapeRateDialog));
  EXPECT_FALSE(DialogOpen(PluginCallbacksTest::kPortraitRateDialog));
  EXPECT_TRUE(ad->destroyed.empty());
}

TEST_F(PluginCallbacksTestTest, AReviewRequestWithoutAControllerStillOpensTheDialog) {
  AdListeners::PromptRateMenu();
  EXPECT_EQ(Lines("Rate event called"), 1);
  // The orientation is not set here, so expecting the landscape template relies on the default
  // screen profile.
  EXPECT_TRUE(DialogOpen(PluginCallbacksTest::kLandscapeRateDialog));
}

TEST_F(PluginCallbacksTestTest, WithLogsOffAnEarnedRewardWritesNothingWhileACancelStillDoes) {
  // No controller: nobody to ask whether logs are on, so no line either.
  AdListeners::GaveReward();
  EXPECT_EQ(Lines("========== Earned Reward ================="), 0);
  AddController(/*showLogs=*/false);
  AdListeners::GaveReward();
  AdListeners::CancelRewardedAd();
  EXPECT_EQ(Lines("========== Earned Reward ================="), 0);
  // Shows that the listener was hearing notifications, so the zero above comes from the log
  // setting and not from a listener that was never subscribed.
  EXPECT_EQ(Lines("========== Cancel Reward ================="), 1);
}

TEST(PluginCallbacksTestScenes, TheNextSceneRequestMovesOnOnlyWhenTheBuildHasANextScene) {
  struct Case {
    std::vector<std::string> build;
    int requests;
    const char* expected;
  };
  // The last case asks again from the last scene of the build.
  const Case cases[] = {{{"Only"}, 1, "Only"}, {{"First", "Second"}, 1, "Second"}, {{"First", "Second"}, 2, "Second"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.build.size()) + " scenes, " + std::to_string(c.requests) + " requests");
    Engine engine;
    // The first scene alone creates a listener, so one found after moving to "Second" must have
    // survived the load.
    engine.AddScene(c.build.front(),
                    [](Engine& e) { e.CreateObject("PluginCallbacksTest").AddComponent<PluginCallbacksTest>(); });
    for (std::size_t i = 1; i < c.build.size(); ++i) engine.AddScene(c.build[i], [](Engine&) {});
    ASSERT_TRUE(engine.LoadScene(c.build.front()));
    engine.RunFrame();
    for (int i = 0; i < c.requests; ++i) {
      AdListeners::LoadNextSceneMethod();
      // Gives the load time to finish before the next request. With two requests the first moves
      // from "First" to "Second", and the second finds no later scene and must stay there instead
      // of wrapping round to "First".
      engine.RunFrames(2);
    }
    EXPECT_EQ(engine.ActiveSceneName(), c.expected);
    // The listener lives on across the load.
    EXPECT_NE(engine.FindObjectOfType<PluginCallbacksTest>(), nullptr);
  }
}

}  // namespace
}  // namespace zorv

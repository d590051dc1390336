// Rewards a player must never lose and ads that must never meet: earned callbacks that come
// late or from an older ad, a screen left during its request, and occasions for other
// full-screen ads while a rewarded request is in flight.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ads/support/rewarded_flow_fixture.h"
#include "platform/engine/game_object.h"

namespace zorv {
namespace {

using testing_support::RewardedFlow;
using testing_support::ScriptedAdCore;
using testing_support::ScriptedFormat;
using Shown = AdConstants::RewardedAdsShowState;

class RewardFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.events().AddListener([this](const EngineEvent& e) {
      if (e.type == "skip") skipped.push_back(e.Text("format"));
    });
  }
  void PreloadRewarded() { flow.PreloadRewarded(); }
  // Asks, accepts, lets the rewarded interstitial load and runs the countdown out.
  std::shared_ptr<ScriptedAdCore> AskAndShow() {
    flow.AskAndAccept();
    EXPECT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
    flow.RunCounterOut();
    return flow.TakeShown();
  }

  Engine engine;
  RewardedFlow flow{engine};
  std::vector<std::string> skipped;
};

TEST_F(RewardFaultsTest, AnEarnedCallbackAfterTheCloseOnTheNetworksThreadStillPays) {
  struct Case {
    const char* name;
    ScriptedFormat format;
  };
  for (const Case c : {Case{"rewarded interstitial", ScriptedFormat::RewardedInterstitial},
                       Case{"rewarded ad", ScriptedFormat::Rewarded}}) {
    SCOPED_TRACE(c.name);
    flow.menu->outcomes.clear();
    if (c.format == ScriptedFormat::Rewarded) {
      PreloadRewarded();
      AdConstants::previousRewardedAdShown = Shown::RewardedInterstitial;
    }
    std::shared_ptr<ScriptedAdCore> shown = AskAndShow();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->format, c.format);
    shown->RaiseOpening();
    shown->RaiseClosed();
    engine.RunFrame();  // the close is handled before the earned callback arrives
    std::thread network([shown] { shown->RaiseEarned(); });
    network.join();
    flow.RunDecision();
    EXPECT_EQ(flow.menu->outcomes, std::vector<bool>{true});
  }
}

TEST_F(RewardFaultsTest, ALateEarnedCallbackOfAnOlderAdPaysNothingForTheAdOnScreen) {
  PreloadRewarded();
  AdConstants::previousRewardedAdShown = Shown::RewardedInterstitial;
  std::shared_ptr<ScriptedAdCore> first = AskAndShow();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->format, ScriptedFormat::Rewarded);
  flow.CloseEarly(*first);
  flow.RunDecision();

  std::shared_ptr<ScriptedAdCore> second = AskAndShow();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->format, ScriptedFormat::RewardedInterstitial);
  second->RaiseOpening();
  first->RaiseEarned();  // the older ad's, late
  engine.RunFrame();
  second->RaiseClosed();
  flow.RunDecision();
  EXPECT_EQ(flow.menu->outcomes, (std::vector<bool>{false, false}));
}

// A fresh engine per case, so no fixture: one engine a process.
TEST(RewardFaultsLeavingTest, LeavingTheAskingScreenEndsItsRequestAndNoAdIsShownForIt) {
  struct Case {
    const char* name;
    bool accepted;  // left during the countdown rather than the question
  };
  for (const Case c : {Case{"during the question", false}, Case{"during the countdown", true}}) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    RewardedFlow f(fresh);
    f.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
    if (c.accepted) f.panel->Accept();
    f.menuObject->SetActive(false);  // the menu's scene goes
    fresh.RunFrame();
    EXPECT_FALSE(f.ad->RewardConfirmationPanel->ActiveSelf());
    EXPECT_FALSE(f.ad->RewardAdsCounter->ActiveSelf());
    EXPECT_FALSE(f.ad->RewardOutcomePending());
    (void)f.sdk->CompleteRewardedInterstitialLoad(true);
    f.RunCounterOut();
    EXPECT_EQ(f.TakeShown(), nullptr);
    EXPECT_TRUE(f.Outcomes().empty()) << "the screen that asked is gone";

    // The next screen's request is its own and pays.
    f.InGameplay();
    f.AskAndAccept();
    (void)f.sdk->CompleteRewardedInterstitialLoad(true);
    f.RunCounterOut();
    std::shared_ptr<ScriptedAdCore> shown = f.TakeShown();
    ASSERT_NE(shown, nullptr);
    f.Watch(*shown);
    f.RunDecision();
    EXPECT_EQ(f.hud->outcomes, std::vector<bool>{true});
  }
}

TEST_F(RewardFaultsTest, OtherFullScreenOccasionsDuringARewardedRequestAreSkippedAndTouchNothing) {
  flow.ad->ANDROID_Interstitial = "interstitial-unit";
  GameObject& counter = engine.CreateObject("AdsCounterPanel");
  counter.SetActive(false);
  flow.ad->AdsCounterPanel = counter.GetHandle();
  flow.ad->RequestAndLoadInterstitialAd();
  std::shared_ptr<ScriptedAdCore> interstitial = flow.sdk->Latest(ScriptedFormat::Interstitial);
  ASSERT_NE(interstitial, nullptr);
  interstitial->RaiseLoaded();
  engine.RunFrame();

  auto occasions = [&] {
    flow.ad->ShowAd(AdType::INTERSTITIAL);
    flow.ad->ShowAd(AdType::STATIC);
    flow.ad->ShowAd(AdType::OPEN_AD);
  };
  flow.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
  occasions();  // the question is open
  flow.panel->Accept();
  occasions();  // the countdown runs
  ASSERT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
  flow.RunCounterOut();
  std::shared_ptr<ScriptedAdCore> shown = flow.TakeShown();
  ASSERT_NE(shown, nullptr);
  shown->RaiseOpening();
  occasions();  // the rewarded ad is on screen
  shown->RaiseEarned();
  shown->RaiseClosed();
  engine.RunFrame();
  occasions();  // its outcome is being decided
  flow.RunDecision();

  EXPECT_EQ(flow.menu->outcomes, std::vector<bool>{true});
  EXPECT_FALSE(counter.ActiveSelf()) << "no interstitial countdown started";
  EXPECT_EQ(interstitial->shows, 0);
  EXPECT_FALSE(interstitial->destroyed);
  EXPECT_TRUE(flow.ad->IsInterstitialAdAvailable());
  EXPECT_EQ(skipped.size(), 12U);

  // With nothing in the way the interstitial occasion goes on as before.
  flow.ad->ShowAd(AdType::INTERSTITIAL);
  EXPECT_TRUE(counter.ActiveSelf());
}

TEST_F(RewardFaultsTest, ARewardedRequestWhileAFullScreenAdIsOnScreenIsRefusedWithItsOneOutcome) {
  flow.ad->ANDROID_Interstitial = "interstitial-unit";
  flow.ad->RequestAndLoadInterstitialAd();
  std::shared_ptr<ScriptedAdCore> interstitial = flow.sdk->Latest(ScriptedFormat::Interstitial);
  interstitial->RaiseLoaded();
  engine.RunFrame();
  flow.ad->ShowInterstitialAfterCounter();
  interstitial->RaiseOpening();
  engine.RunFrame();

  flow.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
  EXPECT_FALSE(flow.ad->RewardConfirmationPanel->ActiveSelf());
  EXPECT_EQ(flow.menu->outcomes, std::vector<bool>{false});
  EXPECT_EQ(skipped, std::vector<std::string>{"REWARDED_INTERSTITIAL"});

  interstitial->RaiseClosed();
  engine.RunFrame();
  flow.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
  EXPECT_TRUE(flow.ad->RewardConfirmationPanel->ActiveSelf()) << "once it has closed the question opens";
}

}  // namespace
}  // namespace zorv

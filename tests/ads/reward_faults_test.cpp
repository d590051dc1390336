// Rewards a player must never lose and ads that must never meet: earned callbacks that come
// late or from an older ad, a screen left during its request, and occasions for other
// full-screen ads while a rewarded request is in flight.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/services/progress_store.h"
#include "rewarded_flow_fixture.h"

namespace zorv {
namespace {

using testing_support::RewardedFlow;
using testing_support::ScriptedAdCore;
using testing_support::ScriptedFormat;
using Shown = AdConstants::RewardedAdsShowState;

// Asks, accepts, lets the rewarded interstitial load and runs the countdown out.
std::shared_ptr<ScriptedAdCore> AskAndShow(RewardedFlow& f) {
  f.AskAndAccept();
  EXPECT_TRUE(f.sdk->CompleteRewardedInterstitialLoad(true));
  f.RunCounterOut();
  return f.TakeShown();
}

class RewardFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.events().AddListener([this](const EngineEvent& e) {
      if (e.type == "skip") skipped.push_back(e.Text("format"));
    });
  }
  void PreloadRewarded() { flow.PreloadRewarded(); }
  std::shared_ptr<ScriptedAdCore> AskAndShow() { return zorv::AskAndShow(flow); }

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
    std::vector<EngineEvent> ended;
    fresh.events().AddListener([&](const EngineEvent& e) {
      if (e.type == "reward") ended.push_back(e);
    });
    f.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
    if (c.accepted) f.panel->Accept();
    f.menuObject->SetActive(false);  // the menu's scene goes
    fresh.RunFrame();
    // Its one outcome comes from the controller: nothing granted, the screen gone.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].Text("granted"), "false");
    EXPECT_EQ(ended[0].Text("screenGone"), "true");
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

// A fresh engine per case, so no fixture: one engine a process.
TEST(RewardFaultsLeavingTest, AScreenLeftWhileItsAdIsOnScreenIsPaidItsGrantAllTheSame) {
  struct Case {
    const char* name;
    bool hud;
    bool watched;
    RewardGrant grant;
    int coins;      // after the decision
    int character;  // "Character3" after the decision
  };
  const RewardGrant coins{"menu", "coins", {{"Coins", 500, true}}};
  const RewardGrant doubled{"hud", "doubled", {{"Coins", 1000, true}}};
  const RewardGrant character{"menu", "character", {{"Character3", 1, false}, {"SelectedPlayer", 3, false}}};
  for (const Case& c :
       {Case{"menu coins", false, true, coins, 1500, 0}, Case{"menu character", false, true, character, 1000, 1},
        Case{"hud doubled reward", true, true, doubled, 2000, 0}, Case{"closed early", false, false, coins, 1000, 0}}) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    RewardedFlow f(fresh);
    std::vector<EngineEvent> rewards;
    fresh.events().AddListener([&](const EngineEvent& e) {
      if (e.type == "reward") rewards.push_back(e);
    });
    fresh.store().SetInt("Coins", 1000);
    if (c.hud) f.InGameplay();
    f.ad->StageRewardGrant(c.grant);
    std::shared_ptr<ScriptedAdCore> shown = AskAndShow(f);
    ASSERT_NE(shown, nullptr);
    shown->RaiseOpening();
    fresh.RunFrame();
    (c.hud ? f.hudObject : f.menuObject)->SetActive(false);  // a level event, a timer or a press leaves it
    fresh.RunFrame();
    EXPECT_TRUE(f.ad->RewardRequestInFlight()) << "an ad on screen keeps its request";
    if (c.watched) shown->RaiseEarned();
    shown->RaiseClosed();
    f.RunDecision();

    EXPECT_TRUE(f.Outcomes().empty()) << "no screen is there to answer";
    EXPECT_FALSE(f.ad->RewardRequestInFlight());
    EXPECT_EQ(fresh.store().GetInt("Coins"), c.coins);
    EXPECT_EQ(fresh.store().GetInt("Character3"), c.character);
    ASSERT_EQ(rewards.size(), 1U);
    EXPECT_EQ(rewards[0].Text("screen"), c.grant.screen);
    EXPECT_EQ(rewards[0].Text("kind"), c.watched ? c.grant.kind : "");
    const EventValue* granted = rewards[0].Field("granted");
    ASSERT_NE(granted, nullptr);
    EXPECT_EQ(std::get<bool>(*granted), c.watched);
  }
}

TEST_F(RewardFaultsTest, AScreenThereAtTheDecisionWritesItsOwnRewardAndTheGrantIsNotAppliedAgain) {
  flow.ad->StageRewardGrant({"menu", "coins", {{"Coins", 500, true}}});
  engine.store().SetInt("Coins", 1000);
  std::shared_ptr<ScriptedAdCore> shown = AskAndShow();
  ASSERT_NE(shown, nullptr);
  flow.Watch(*shown);
  flow.RunDecision();
  EXPECT_EQ(flow.menu->outcomes, std::vector<bool>{true});
  EXPECT_EQ(engine.store().GetInt("Coins"), 1000) << "the recording menu writes nothing itself";

  // The next request was staged nothing: it takes no grant of the last one.
  shown = AskAndShow();
  ASSERT_NE(shown, nullptr);
  shown->RaiseOpening();
  flow.menuObject->SetActive(false);
  engine.RunFrame();
  shown->RaiseEarned();
  shown->RaiseClosed();
  flow.RunDecision();
  EXPECT_EQ(engine.store().GetInt("Coins"), 1000);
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

// The rewarded flow as the asking screens see it: which format is shown, when the outcome comes
// and that every request gets exactly one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ads/cross_promo_hook.h"
#include "ads/rewarded_panels.h"
#include "log_capture.h"
#include "rewarded_flow_fixture.h"

namespace zorv {
namespace {

using testing_support::RewardedFlow;
using testing_support::ScriptedFormat;
using Shown = AdConstants::RewardedAdsShowState;

// Members are built from top to bottom and destroyed in reverse: the flow needs a live engine, and
// the capture has to let go of the engine's log before the engine ends.
class RewardedFlowTest : public ::testing::Test {
 protected:
  void PreloadRewarded() { flow.PreloadRewarded(); }
  [[nodiscard]] bool Logged(const std::string& text) const { return capture.Logged(text); }

  Engine engine;
  RewardedFlow flow{engine};
  testing_support::LogCapture capture{engine.log()};  // from the flow's set-up on
  std::vector<std::string>& logLines = capture.lines;
};

TEST_F(RewardedFlowTest, BothReadyTheFormatNotShownLastIsShown) {
  struct Case {
    const char* name;
    Shown last;
    bool rewardedLoadedEarlier;
    ScriptedFormat expected;
  };
  const Case cases[] = {
      {"rewarded shown last: the fresh rewarded interstitial", Shown::Rewarded, true,
       ScriptedFormat::RewardedInterstitial},
      {"rewarded interstitial shown last: the earlier rewarded ad", Shown::RewardedInterstitial, true,
       ScriptedFormat::Rewarded},
      {"nothing shown yet: the format asked for", Shown::None, true, ScriptedFormat::RewardedInterstitial},
      {"only the rewarded interstitial is ready", Shown::RewardedInterstitial, false,
       ScriptedFormat::RewardedInterstitial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flow is shared by the cases, so an ad left from the one before is dropped; otherwise the
    // last case would find two ready formats instead of one.
    flow.ad->rewardedAd.reset();
    if (c.rewardedLoadedEarlier) PreloadRewarded();
    AdConstants::previousRewardedAdShown = c.last;
    // A difference is checked, not a total, because the count grows across the cases. Even the
    // third case makes one new ad, although the second left its loaded rewarded interstitial
    // unshown.
    const int riBefore = flow.sdk->Made(ScriptedFormat::RewardedInterstitial);

    flow.AskAndAccept();
    ASSERT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
    engine.RunFrame();
    EXPECT_EQ(flow.sdk->Made(ScriptedFormat::RewardedInterstitial), riBefore + 1);
    flow.RunCounterOut();

    auto shown = flow.TakeShown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->format, c.expected);
    EXPECT_EQ(shown->shows, 1);
    flow.Watch(*shown);
    flow.RunDecision();
    // Watching the ad moves the marker to the format just shown, which is what the next choice is
    // based on. In the second case it goes from RewardedInterstitial to Rewarded.
    EXPECT_EQ(AdConstants::previousRewardedAdShown,
              c.expected == ScriptedFormat::Rewarded ? Shown::Rewarded : Shown::RewardedInterstitial);
    flow.menu->outcomes.clear();
  }
}

TEST_F(RewardedFlowTest, TheTwoFormatsAlternateAcrossRequests) {
  std::vector<ScriptedFormat> order;
  for (int i = 0; i < 4; ++i) {
    // Both formats are ready in every round, so the order depends on the last one shown alone: the
    // first round has none and takes the format asked for, and each later round takes the other
    // one.
    PreloadRewarded();
    flow.AskAndAccept();
    ASSERT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
    flow.RunCounterOut();
    auto shown = flow.TakeShown();
    ASSERT_NE(shown, nullptr);
    order.push_back(shown->format);
    flow.Watch(*shown);
    flow.RunDecision();
  }
  EXPECT_EQ(order, (std::vector<ScriptedFormat>{ScriptedFormat::RewardedInterstitial, ScriptedFormat::Rewarded,
                                                ScriptedFormat::RewardedInterstitial, ScriptedFormat::Rewarded}));
  EXPECT_EQ(flow.menu->outcomes, (std::vector<bool>{true, true, true, true}));
}

TEST_F(RewardedFlowTest, TheOutcomeComesAQuarterSecondOfRealTimeAfterTheClose) {
  struct Case {
    const char* name;
    bool earned;
  };
  for (const Case c : {Case{"earned", true}, Case{"closed without earning", false}}) {
    SCOPED_TRACE(c.name);
    flow.menu->outcomes.clear();
    flow.AskAndAccept();
    ASSERT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
    flow.RunCounterOut();
    auto shown = flow.TakeShown();
    ASSERT_NE(shown, nullptr);
    engine.clock().SetTimeScale(0.0001);  // the HUD pauses under an ad; the wait is real time
    if (c.earned)
      flow.Watch(*shown);
    else
      flow.CloseEarly(*shown);
    engine.RunSeconds(0.2);
    EXPECT_TRUE(flow.menu->outcomes.empty());
    // 0.2 s is short of the quarter second and 0.3 s is past it. At this time scale 0.3 s of real
    // time is only 0.00003 s of game time, so a wait on game time would still be pending here.
    engine.RunSeconds(0.1);
    EXPECT_EQ(flow.menu->outcomes, std::vector<bool>{c.earned});
    engine.clock().SetTimeScale(1);
  }
}

TEST_F(RewardedFlowTest, TheHudsDoubledRewardIsGrantedOnceForOneAd) {
  flow.InGameplay();
  flow.AskAndAccept();
  ASSERT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
  flow.RunCounterOut();
  auto shown = flow.TakeShown();
  ASSERT_NE(shown, nullptr);
  flow.Watch(*shown);
  // Earned and closed are raised once more on an ad that has already been watched, before its
  // decision is due, so both duplicates meet a request that is still open.
  shown->RaiseEarned();
  shown->RaiseClosed();  // a duplicated close from the SDK
  // Four times the quarter second, so a second decision started by the duplicated close would also
  // have come in.
  engine.RunSeconds(1);
  EXPECT_EQ(flow.hud->outcomes, std::vector<bool>{true});
  EXPECT_TRUE(flow.menu->outcomes.empty());
}

TEST_F(RewardedFlowTest, AnEarnedCallbackAfterTheDecisionDoesNotPayForTheNextAd) {
  PreloadRewarded();
  // With the rewarded interstitial marked as shown last and a rewarded ad preloaded, the request
  // picks the rewarded ad and no other load has to be completed.
  AdConstants::previousRewardedAdShown = Shown::RewardedInterstitial;
  flow.AskAndAccept();
  flow.RunCounterOut();
  auto first = flow.TakeShown();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->format, ScriptedFormat::Rewarded);
  flow.CloseEarly(*first);
  flow.RunDecision();
  first->RaiseEarned();  // too late for its own decision
  engine.RunFrame();

  flow.AskAndAccept();
  ASSERT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
  flow.RunCounterOut();
  auto second = flow.TakeShown();
  ASSERT_NE(second, nullptr);
  flow.CloseEarly(*second);
  flow.RunDecision();
  // Had the late earned callback been kept, the second ad, closed early as well, would have paid
  // and the list would read false, true.
  EXPECT_EQ(flow.menu->outcomes, (std::vector<bool>{false, false}));
}

TEST_F(RewardedFlowTest, TheDecisionArrivesWhenNoDispatcherWasMadeBefore) {
  flow.AskAndAccept();
  ASSERT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
  flow.RunCounterOut();
  // Taken away after the countdown and before the ad is watched, so the decision cannot rely on a
  // dispatcher left from earlier. The frame that follows completes the removal.
  if (auto* dispatcher = MainThreadDispatcher::Find(engine)) engine.Destroy(dispatcher->gameObject());
  engine.RunFrame();
  ASSERT_EQ(MainThreadDispatcher::Find(engine), nullptr);
  auto shown = flow.TakeShown();
  ASSERT_NE(shown, nullptr);
  flow.Watch(*shown);
  flow.RunDecision();
  EXPECT_EQ(flow.menu->outcomes, std::vector<bool>{true});
}

// Each case is its own process: a fresh engine, made after the last one has ended.
TEST_F(RewardedFlowTest, EachRequestOpensWithItsOwnIdAndItsOutcomeIsDeliveredUnderIt) {
  std::vector<std::string> opened;  // "id screen"
  engine.events().AddListener([&](const EngineEvent& e) {
    if (e.type == "rewardRequest")
      opened.push_back(std::to_string(std::get<std::int64_t>(*e.Field("id"))) + " " + e.Text("screen"));
  });
  flow.AskAndAccept();
  // The ignored tap must not use up an id either: the next request that opens gets 2, not 3.
  flow.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);  // a second tap while it is open opens nothing
  ASSERT_TRUE(flow.sdk->CompleteRewardedInterstitialLoad(true));
  flow.RunCounterOut();
  auto shown = flow.TakeShown();
  ASSERT_NE(shown, nullptr);
  flow.Watch(*shown);
  flow.RunDecision();
  EXPECT_EQ(flow.menu->requests, std::vector<std::uint64_t>{1});

  flow.InGameplay();
  flow.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
  flow.panel->Decline();
  engine.RunFrame();
  EXPECT_EQ(flow.hud->outcomes, std::vector<bool>{false});
  EXPECT_EQ(flow.hud->requests, std::vector<std::uint64_t>{2});
  EXPECT_EQ(opened, (std::vector<std::string>{"1 menu", "2 hud"}));
  // The latest id stays at 2 after its request has ended, while the id of the open request falls
  // back to 0.
  EXPECT_EQ(flow.ad->LatestRewardRequestId(), 2u);
  EXPECT_EQ(flow.ad->RewardRequestId(), 0u) << "no request is open";
}

TEST(RewardedNoAdTest, EveryRequestWithoutAnAdEndsInOneNoRewardOutcome) {
  struct Case {
    const char* name;
    std::function<void(RewardedFlow&)> run;
    const char* logged;  // a line the path must leave, or ""
  };
  const std::vector<Case> cases = {
      {"the player declines",
       [](RewardedFlow& f) {
         f.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
         f.panel->Decline();
       },
       ""},
      {"no network after accepting",
       [](RewardedFlow& f) {
         f.device->SetReachability(NetworkReachability::NotReachable);
         f.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
         f.ad->ShowRewardedInterstitialAdFunc();
       },
       ""},
      {"nothing loaded by the end of the countdown", [](RewardedFlow& f) { f.AskAndAccept(); },
       "------ NO REWARDED AD AVAILABLE -------"},
      {"the load fails",
       [](RewardedFlow& f) {
         f.AskAndAccept();
         f.sdk->CompleteRewardedInterstitialLoad(false);
       },
       "Ad Not Available"},
      {"the shown ad fails to show",
       [](RewardedFlow& f) {
         f.AskAndAccept();
         f.sdk->CompleteRewardedInterstitialLoad(true);
         f.RunCounterOut();
         if (auto shown = f.TakeShown()) shown->RaiseFailedToShow();
       },
       ""},
      {"no format was asked for",
       [](RewardedFlow& f) {
         f.AskAndAccept();
         // Clears the asked-for format in the middle of a request and then runs the choice
         // directly, so there is an open request but nothing to choose by. It still has to end.
         f.ad->RewardedAdTypeToShow = "";
         f.ad->CheckWhichAdToShow();
       },
       ""},
      {"no countdown panel",
       [](RewardedFlow& f) {
         // An empty handle stands for a panel the scene lacks; the logged line must name the
         // field, and the request must end without a countdown to end it.
         f.ad->RewardAdsCounter = {};
         f.AskAndAccept();
       },
       "RewardAdsCounter"},
      {"no confirmation panel",
       [](RewardedFlow& f) {
         f.ad->RewardConfirmationPanel = {};
         f.ad->ShowAd(AdType::REWARDED_INTERSTITIAL);
       },
       "RewardConfirmationPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    testing_support::LogCapture capture(fresh.log());
    const auto& lines = capture.lines;
    RewardedFlow f(fresh);
    c.run(f);
    // Long enough for the countdown and the decision after it, so a path that answers twice has
    // time to show its second outcome.
    fresh.RunSeconds(12);
    EXPECT_EQ(f.Outcomes(), std::vector<bool>{false});
    EXPECT_FALSE(f.ad->RewardOutcomePending());
    bool found = *c.logged == '\0';
    for (const auto& line : lines) found = found || line.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << c.logged;
  }
}

// The cross-promotion manager as the rewarded flow sees it: it opens a dialog or it cannot.
class PromoDouble : public Component, public CrossPromoHook {
 public:
  // Keeps the kind asked for, then opens or refuses as the test has set in opens. The open state
  // stays until the test clears it, which stands for the dialog going away.
  bool ShowCrossPromotion(bool isRewarded) override {
    asked.push_back(isRewarded);
    open = opens;
    return opens;
  }
  [[nodiscard]] bool CrossPromotionOpen() const override { return open; }
  bool opens = false;
  bool open = false;
  std::vector<bool> asked;
};

TEST_F(RewardedFlowTest, CrossPromotionStandsInForAMissingRewardedAd) {
  auto& promo = flow.ad->gameObject().AddComponent<PromoDouble>();
  flow.ad->showCrossPromotions = true;
  flow.ad->crossPromoManager = promo.HandleAs<CrossPromoHook>();
  struct Case {
    const char* name;
    bool opens;
    bool closes;  // or goes without its close
    std::vector<bool> outcomes;
  };
  for (const Case& c : {Case{"a dialog that opens nothing", false, false, {false}},
                        Case{"a dialog watched to its close", true, true, {true}},
                        Case{"a dialog that goes without its close", true, false, {false}}}) {
    SCOPED_TRACE(c.name);
    promo.opens = c.opens;
    promo.asked.clear();
    flow.menu->outcomes.clear();
    flow.AskAndAccept();  // nothing loads in time
    flow.RunCounterOut();
    flow.RunDecision();
    EXPECT_EQ(promo.asked, std::vector<bool>{true});
    if (c.opens) {
      EXPECT_TRUE(flow.menu->outcomes.empty());
      // The dialog is gone before its reward call, so in the case without that call the next frame
      // finds a closed dialog and no reward, and the request has to end as not rewarded.
      promo.open = false;
      if (c.closes) {
        AdController::GaveReward();  // the dialog closes
        AdController::GaveReward();  // and says so twice
      }
      engine.RunFrame();
    }
    EXPECT_EQ(flow.menu->outcomes, c.outcomes);
    // The load this request started is still pending; it is failed here so that it does not reach
    // into the next case.
    flow.sdk->CompleteRewardedInterstitialLoad(false);
    engine.RunFrame();
  }
}

TEST_F(RewardedFlowTest, WithoutNetworkTheInternetNoticeStaysTenSecondsOfGameTime) {
  flow.device->SetReachability(NetworkReachability::NotReachable);
  // Called without opening a request through ShowAd first; the screen still gets its single
  // outcome.
  flow.ad->ShowRewardedInterstitialAdFunc();
  engine.RunFrame();
  EXPECT_NE(engine.FindObject("internetNotAvailable"), nullptr);
  EXPECT_EQ(flow.sdk->pendingInterstitialLoads.size(), 0u);
  EXPECT_EQ(flow.menu->outcomes, std::vector<bool>{false});
  engine.RunSeconds(10.1);
  EXPECT_EQ(engine.FindObject("internetNotAvailable"), nullptr);
}

TEST(RewardedPanelsTest, TheBuiltPanelsTakeARequestToItsOutcome) {
  Engine engine;
  engine.services().GetOrCreate<MainThreadQueue>();
  engine.services().Emplace<DeviceInfo>();
  testing_support::ScriptedAdsSdk::Install(engine);
  // The notice expected at the end of the test is made from these templates, so they have to be
  // registered before a request runs out without an ad.
  RegisterRewardedNoticeTemplates(engine.resources());
  GameObject& root = engine.CreateObject("AdController");
  auto& ad = root.AddComponent<AdController>();
  ad.ANDROID_Rewarded_Interstitial = "rewarded-interstitial-unit";
  BuildRewardedPanels(ad, root);
  auto& menu = engine.CreateObject("MainMenu").AddComponent<testing_support::MenuRecorder>();
  engine.RunFrame();
  ad.canShowAds = ad.isFirstAdsFlowdone = true;
  AdConstants::isInternetAvaialble = AdConstants::showRewardedAd = AdConstants::showRewardedInterstitialAd = true;

  // An ASSERT inside the lambda leaves only the lambda, so after a failed press the test body goes
  // on and later checks may fail as a result.
  auto press = [&engine](const char* name) {
    GameObject* object = engine.FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(object->GetComponent<Button>()->Press()) << name;
  };
  ad.RewardConfirmationText = "Watch a video for 500 coins?";
  ad.ShowAd(AdType::REWARDED_INTERSTITIAL);
  engine.RunFrame();
  EXPECT_EQ(engine.FindObject("RewardConfirmationText")->GetComponent<Text>()->text, "Watch a video for 500 coins?");
  press("Decline");
  EXPECT_EQ(menu.outcomes, std::vector<bool>{false});

  ad.ShowAd(AdType::REWARDED_INTERSTITIAL);
  press("Accept");
  EXPECT_FALSE(ad.RewardConfirmationPanel->ActiveSelf());
  EXPECT_TRUE(ad.RewardAdsCounter->ActiveSelf());
  // The length comes from a default counter, so the test follows a change of that default; the
  // extra 0.3 s lets the countdown finish and the panel close.
  engine.RunSeconds(RewardedAdsCounter{}.seconds + 0.3);  // nothing loaded in time
  EXPECT_FALSE(ad.RewardAdsCounter->ActiveSelf());
  EXPECT_NE(engine.FindObject("rewardedAdNotAvailable"), nullptr);
  EXPECT_EQ(menu.outcomes, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace zorv

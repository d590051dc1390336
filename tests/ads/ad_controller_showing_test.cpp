// Loading and showing the full-screen formats on the sandbox ad network: which formats load,
// what a screen's request becomes, the countdown in front of an interstitial and the
// cross-promotion fallback. Time is the engine's simulated clock, driven here.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ad_sandbox_rig.h"
#include "ads/ad_controller.h"
#include "ads/ads_counter.h"
#include "ads/cross_promo_hook.h"
#include "platform/engine/game_object.h"
#include "scripted_ads_sdk.h"

namespace zorv {
namespace {

// Drives the controller through its own requests and reads the results from the sandbox network's
// per-unit records, the cross-promotion recorder and the captured log. The shared fixture finishes
// start-up offline and then goes online, so a test begins with nothing loaded and decides its own
// loads. The usual path is a preload, ShowAd, which opens the countdown panel, enough engine time
// for the countdown to run out, and finally CloseShownAd. Loads and countdowns advance with the
// engine's clock, so a check made too early sees them unfinished. AdConstants is static state, so
// loops set its flags again for each case. The last test builds its own engine around a scripted
// SDK.
constexpr const char* kStaticUnit = "static-unit";
constexpr const char* kInterstitialUnit = "interstitial-unit";
constexpr const char* kRewardedUnit = "rewarded-unit";
constexpr const char* kRewardedInterstitialUnit = "rewarded-interstitial-unit";
constexpr double kCounterSeconds = 0.5;
// Waits for a load add 0.05 s to this, so 0.15 s of engine time covers one load but not two in a
// row.
constexpr double kLoadLatency = 0.1;

// The cross-promotion manager as the controller sees it: records what it was asked.
class PromoRecorder : public Component, public CrossPromoHook {
 public:
  // Records the question before answering, so it counts even when no dialog opens. The stored flag
  // is how a test tells a rewarded request from a plain one.
  bool ShowCrossPromotion(bool isRewarded) override {
    asked.push_back(isRewarded);
    return opens;
  }
  std::vector<bool> asked;
  bool opens = true;
};

[[nodiscard]] AdsNetworkConfig QuickNetwork() {
  AdsNetworkConfig network = testing_support::QuickNetwork(kLoadLatency);
  // An ad that stays on screen lets a test inspect it for as long as it needs; the test must then
  // end it with CloseShownAd.
  network.defaultUnit.player = AdPlayerPolicy{AdPlayerAction::Stay, 0};
  return network;
}

class AdShowingTest : public ::testing::Test, public testing_support::AdSandboxRig {
 protected:
  void SetUp() override { Build(QuickNetwork()); }

  // Services go in before the controller, and the unit ids, promo handle and countdown panel are
  // set before start-up runs, so the controller has them all from its first frame.
  void Build(AdsNetworkConfig network) {
    InstallServices(std::move(network));

    GameObject& root = engine.CreateObject("AdController");
    ad = &root.AddComponent<AdController>();
    ad->ANDROID_Static = kStaticUnit;
    ad->ANDROID_Interstitial = kInterstitialUnit;
    ad->ANDROID_Rewarded = kRewardedUnit;
    ad->ANDROID_Rewarded_Interstitial = kRewardedInterstitialUnit;
    ad->showCrossPromotions = true;
    promo = &root.AddComponent<PromoRecorder>();
    ad->crossPromoManager = promo->HandleAs<CrossPromoHook>();

    GameObject& counterObject = engine.CreateObject("AdsCounterPanel", &root);
    counterObject.AddComponent<AdsCounter>().seconds = kCounterSeconds;
    // Hidden until a countdown starts, which lets a test read ActiveSelf on the panel to learn
    // whether one is running.
    counterObject.SetActive(false);
    ad->AdsCounterPanel = counterObject.GetHandle();

    // Start-up runs its course offline, then the network comes.
    RunStartUpOffline();
    // A fatal failure leaves Build at once, and since Build runs inside SetUp, googletest then
    // skips the test body.
    ASSERT_TRUE(ad->canShowAds);
    ASSERT_TRUE(ad->isFirstAdsFlowdone);
    // Going online last keeps start-up's own first loads out of the records, so the first request
    // a test makes is load number 1 for its unit.
    GoOnline();
  }

  [[nodiscard]] bool Logged(const std::string& line) const { return capture.LoggedLine(line); }
  // Loads one interstitial-family format and lets it arrive.
  void Preload(AdType type) {
    // Every type other than STATIC takes the interstitial branch, so a rewarded type passed here
    // would load the wrong format.
    if (type == AdType::STATIC)
      ad->RequestAndLoadStaticlAd();
    else
      ad->RequestAndLoadInterstitialAd();
    engine.RunSeconds(kLoadLatency + 0.05);
  }
  void RunCounterOut() { engine.RunSeconds(kCounterSeconds + 0.05); }

  AdController* ad = nullptr;
  PromoRecorder* promo = nullptr;
  // Runs parallel to logLines: entry i is the thread that wrote line i. Clearing one without the
  // other breaks that pairing for code that indexes both.
  std::vector<std::thread::id>& logThreads = capture.threads;
};

TEST_F(AdShowingTest, WithTheAdsSwitchOffOnlyTheRewardedFormatsLoad) {
  AdConstants::disableAds();
  ad->RequestAndLoadStaticlAd();
  ad->RequestAndLoadInterstitialAd();
  ad->RequestAndLoadRewardedAd();
  ad->RequestAndLoadRewardedInterstitialAd();
  engine.RunSeconds(kLoadLatency + 0.05);

  EXPECT_EQ(Count(kStaticUnit, "load"), 0);
  EXPECT_EQ(Count(kInterstitialUnit, "load"), 0);
  EXPECT_EQ(Count(kRewardedUnit, "load"), 1);
  // Both rewarded formats load although the second was requested while the first was in flight:
  // formats of one family do not park each other.
  EXPECT_EQ(Count(kRewardedInterstitialUnit, "load"), 1);
  EXPECT_TRUE(ad->IsRewardedAdAvailable());
  EXPECT_TRUE(ad->IsRewardedInterstitialAdAvailable());

  // Non-rewarded requests fall back to cross-promotion; the app-open entry does nothing.
  AdConstants::IsAdWasShowing = true;
  ad->ShowAd(AdType::STATIC);
  ad->ShowAd(AdType::INTERSTITIAL);
  ad->ShowAd(AdType::OPEN_AD);
  EXPECT_EQ(promo->asked, (std::vector<bool>{false, false}));
  // The mark set above must survive: with the ads switch off, the app-open entry returns without
  // using it up, and it adds no third entry to the promo list.
  EXPECT_TRUE(AdConstants::IsAdWasShowing);
}

TEST_F(AdShowingTest, ASecondRequestWhileLoadingChangesNothing) {
  struct Case {
    const char* unit;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*request)(AdController&);
  };
  const Case cases[] = {
      {kStaticUnit, [](AdController& c) { c.RequestAndLoadStaticlAd(); }},
      {kInterstitialUnit, [](AdController& c) { c.RequestAndLoadInterstitialAd(); }},
      {kRewardedUnit, [](AdController& c) { c.RequestAndLoadRewardedAd(); }},
      {kRewardedInterstitialUnit, [](AdController& c) { c.RequestAndLoadRewardedInterstitialAd(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    c.request(*ad);
    // No engine time passes between the two calls, so the second one meets a load still in flight
    // and must not reach the network.
    c.request(*ad);
    EXPECT_EQ(Count(c.unit, "load"), 1);
    engine.RunSeconds(kLoadLatency + 0.05);  // the family is idle again for the next case
    EXPECT_EQ(Count(c.unit, "loaded"), 1);
  }
}

TEST_F(AdShowingTest, AFamilyParksWhileTheOtherLoadsAndThenLoadsOrDrops) {
  AdsNetworkConfig network = QuickNetwork();
  // Copying the default unit first keeps its 0.1 s latency, so the load still takes time before it
  // fails and the static request has something to wait for.
  network.units[kRewardedUnit] = network.defaultUnit;
  network.units[kRewardedUnit].fill = 0;  // the rewarded load fails
  sdk->SetConfig(network);

  // A static request during a rewarded load waits, and loads as soon as that load fails.
  ad->RequestAndLoadRewardedAd();
  ad->RequestAndLoadStaticlAd();
  EXPECT_EQ(ad->methodstobeloaded, std::vector<AdType>{AdType::STATIC});
  EXPECT_EQ(Count(kStaticUnit, "load"), 0);
  engine.RunSeconds(kLoadLatency + 0.05);
  EXPECT_EQ(Count(kRewardedUnit, "failedToLoad"), 1);
  EXPECT_EQ(Count(kStaticUnit, "load"), 1);
  EXPECT_TRUE(ad->methodstobeloaded.empty());
  // The static load began when the rewarded one failed, at about 0.1 s, and was still in flight at
  // 0.15 s. Letting it land leaves both families idle for the second half.
  engine.RunSeconds(kLoadLatency + 0.05);

  // A rewarded request during an interstitial load waits, and is dropped when that completes.
  ad->RequestAndLoadInterstitialAd();
  ad->RequestAndLoadRewardedAd();
  EXPECT_EQ(ad->methodstobeloaded, std::vector<AdType>{AdType::REWARDED});
  engine.RunSeconds(kLoadLatency + 0.05);
  EXPECT_EQ(Count(kInterstitialUnit, "loaded"), 1);
  EXPECT_TRUE(ad->methodstobeloaded.empty());
  // The single load is the failed one from the first half; the parked rewarded request was
  // discarded without reaching the network.
  EXPECT_EQ(Count(kRewardedUnit, "load"), 1);
}

TEST_F(AdShowingTest, ClosingAnInterstitialStartsTheNextLoadAtOnce) {
  struct Case {
    AdType type;
    const char* unit;
  };
  for (const Case c : {Case{AdType::STATIC, kStaticUnit}, Case{AdType::INTERSTITIAL, kInterstitialUnit}}) {
    SCOPED_TRACE(c.unit);
    // Cleared for each case, since the closing of the static ad leaves it true and the check after
    // the interstitial's close would then prove nothing.
    AdConstants::IsAdWasShowing = false;
    Preload(c.type);
    ad->ShowAd(c.type);
    RunCounterOut();
    ASSERT_EQ(OnScreenUnit(), c.unit);
    // Pins the count at one before the close, so the second load seen below can come only from
    // closing the ad.
    ASSERT_EQ(Count(c.unit, "load"), 1);

    ASSERT_TRUE(sdk->CloseShownAd());
    engine.RunFrames(2);
    EXPECT_EQ(Count(c.unit, "closed"), 1);
    EXPECT_EQ(Count(c.unit, "load"), 2);
    EXPECT_TRUE(AdConstants::IsAdWasShowing);
    engine.RunSeconds(kLoadLatency + 0.05);
    EXPECT_EQ(Count(c.unit, "loaded"), 2);
  }
  // A ready ad was shown both times, so the fallback was not needed.
  EXPECT_TRUE(promo->asked.empty());
}

TEST_F(AdShowingTest, BeforeLoadingIsOpenARequestFallsBackToCrossPromotion) {
  // Both formats are loaded first, so the closed canShowAds gate is the only thing keeping them
  // off the screen.
  Preload(AdType::STATIC);
  Preload(AdType::INTERSTITIAL);
  struct Case {
    const char* name;
    bool managerPresent;
  };
  for (const Case c : {Case{"with a cross-promotion manager", true}, Case{"without one nothing opens", false}}) {
    SCOPED_TRACE(c.name);
    promo->asked.clear();
    // The default-constructed handle stands for an absent manager; the controller must cope with
    // it instead of calling through it.
    ad->crossPromoManager = c.managerPresent ? promo->HandleAs<CrossPromoHook>() : Handle<CrossPromoHook>();
    ad->canShowAds = false;
    ad->ShowAd(AdType::INTERSTITIAL);
    ad->ShowAd(AdType::STATIC);
    // Running the countdown time anyway catches an ad that would appear late rather than at the
    // request itself.
    RunCounterOut();
    EXPECT_FALSE(sdk->OnScreen().has_value());
    EXPECT_EQ(Count(kStaticUnit, "show") + Count(kInterstitialUnit, "show"), 0);
    EXPECT_EQ(promo->asked, c.managerPresent ? (std::vector<bool>{false, false}) : std::vector<bool>{});
    // Asked after the list has been compared, because this direct call adds an entry of its own;
    // the clear at the top of the loop removes it before the next case.
    EXPECT_EQ(ad->ShowCrossPromo(false), c.managerPresent);  // whether a dialog opened
  }
}

TEST_F(AdShowingTest, ThreePausesGiveStaticInterstitialStatic) {
  Preload(AdType::STATIC);
  Preload(AdType::INTERSTITIAL);
  // ChangeState acts on this state, and the pause state is what makes it show an ad.
  AdConstants::currentState = AdConstants::States::OnPause;
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    ad->ChangeState();
    RunCounterOut();
    shown.push_back(OnScreenUnit());
    ASSERT_TRUE(sdk->CloseShownAd());
    // Both formats must be ready at each pause, otherwise the fallback would disturb the
    // alternation. The close starts a reload, and 0.2 s is enough for its 0.1 s latency.
    engine.RunSeconds(kLoadLatency + 0.1);  // the closed format has loaded again
  }
  EXPECT_EQ(shown, (std::vector<std::string>{kStaticUnit, kInterstitialUnit, kStaticUnit}));
  EXPECT_EQ(ad->staticAdCount, 4);
}

TEST_F(AdShowingTest, TheAppOpenEntryDoesNothingWhileAnAppOpenAdIsOnScreen) {
  struct Case {
    const char* name;
    bool appOpenOnScreen;
    bool markAfter;  // the resume occasion uses up the mark only when it is taken
  };
  for (const Case c : {Case{"on screen", true, true}, Case{"none on screen", false, false}}) {
    SCOPED_TRACE(c.name);
    // Raised by hand, since no app-open ad is loaded here: the controller reads this flag to
    // decide whether one is on screen.
    ad->isOpenAdBeingRequested = c.appOpenOnScreen;
    AdConstants::IsAdWasShowing = true;
    ad->ShowAd(AdType::OPEN_AD);
    // While one is on screen the entry returns early and the mark stays true; with none, the
    // resume occasion is taken and the mark becomes false.
    EXPECT_EQ(AdConstants::IsAdWasShowing, c.markAfter);
  }
  EXPECT_TRUE(promo->asked.empty());
}

TEST_F(AdShowingTest, AnAdGoneOrReplacedDuringTheCountdownIsNotShown) {
  struct Case {
    const char* name;
    AdType type;
    const char* unit;
    void (*meanwhile)(AdController&, AdsSdkSandbox&);
  };
  // The slow replacing load stays in flight: it comes last.
  const Case cases[] = {
      {"static destroyed", AdType::STATIC, kStaticUnit, [](AdController& c, AdsSdkSandbox&) { c.DestroyStaticAd(); }},
      {"interstitial destroyed", AdType::INTERSTITIAL, kInterstitialUnit,
       [](AdController& c, AdsSdkSandbox&) { c.DestroyInterstitialAd(); }},
      {"static replaced by a request still loading", AdType::STATIC, kStaticUnit,
       [](AdController& c, AdsSdkSandbox& network) {
         AdsNetworkConfig slow = QuickNetwork();
         // Ten seconds is far longer than the 0.5 s countdown, so the replacement is certain to be
         // unfinished when the controller looks for an ad to show.
         slow.defaultUnit.loadLatency = 10;
         network.SetConfig(slow);
         c.RequestAndLoadStaticlAd();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdk->SetConfig(QuickNetwork());
    Preload(c.type);
    // Emptied after the preload, so that what is recorded below belongs to this case's show
    // attempt alone.
    promo->asked.clear();
    logLines.clear();
    ad->ShowAd(c.type);
    // Proves that the ad was ready and the countdown began; without this, a request refused at
    // once could pass for an ad lost midway.
    ASSERT_TRUE(ad->AdsCounterPanel->ActiveSelf());
    c.meanwhile(*ad, *sdk);
    // Taken after the ad is destroyed or replaced, so a replacing load is already counted. For the
    // destroyed static ad it is 1, and the reload after the countdown makes it 2.
    const int loadsBefore = Count(c.unit, "load");
    RunCounterOut();

    EXPECT_EQ(Count(c.unit, "show"), 0);
    EXPECT_FALSE(sdk->OnScreen().has_value());
    EXPECT_EQ(promo->asked, std::vector<bool>{false});
    EXPECT_TRUE(Logged(c.type == AdType::STATIC ? "------ STATIC AD IS NOT READY YET -------"
                                                : "------ INTERSTITIAL AD IS NOT READY YET -------"));
    // Asked for again, unless the replacing load is still on its way.
    EXPECT_TRUE(Count(c.unit, "load") == loadsBefore + 1 || ad->isStaticAdBeingRequested);
    EXPECT_FALSE(ad->AdsCounterPanel->ActiveSelf());
  }
}

TEST_F(AdShowingTest, CountersAndTheLoadingOverlayRunOutWhilePaused) {
  RegisterAdsLoadingUITemplate(engine.resources());  // the overlay holds one second
  struct Case {
    const char* name;
    bool throughOverlay;
    double seconds;
  };
  // The direct path needs 0.5 s and gets 0.55 s. Through the overlay it needs 1.0 + 0.5 s and gets
  // 1.6 s.
  for (const Case c : {Case{"countdown", false, kCounterSeconds + 0.05},
                       Case{"overlay, then countdown", true, 1.0 + kCounterSeconds + 0.1}}) {
    SCOPED_TRACE(c.name);
    Preload(AdType::INTERSTITIAL);
    // At this scale 0.55 s of real time is only 0.000055 s of game time, so a countdown on game
    // time would not end within the run.
    engine.clock().SetTimeScale(0.0001);  // the HUD's pause
    if (c.throughOverlay) {
      // The overlay takes no argument: it reads the format to show from this field, which must be
      // set before the call.
      ad->cur_AdType = AdType::INTERSTITIAL;
      ad->ShowAdsLoadingUI();
    } else {
      ad->ShowAd(AdType::INTERSTITIAL);
    }
    engine.RunSeconds(c.seconds);
    EXPECT_EQ(OnScreenUnit(), kInterstitialUnit);
    ASSERT_TRUE(sdk->CloseShownAd());
    engine.clock().SetTimeScale(1);
    engine.RunSeconds(kLoadLatency + 0.05);
  }
}

TEST_F(AdShowingTest, CallbacksFromTheSandboxThreadAreHandledOnTheMainThreadInOrder) {
  AdsNetworkConfig network = QuickNetwork();
  network.defaultUnit.callbackThread = AdCallbackThread::Sandbox;
  sdk->SetConfig(network);
  std::vector<std::string> heard;
  std::vector<std::thread::id> threads;
  auto note = [&](const char* what) {
    // The label is captured by value because the parameter is gone once note returns; the two
    // lists are locals of the test and are captured by reference.
    return [&, what] {
      heard.emplace_back(what);
      threads.push_back(std::this_thread::get_id());
    };
  };
  AdListeners::videoAdLoadMethod.Subscribe(*promo, note("loaded"));
  AdListeners::videoAdShowingMethod.Subscribe(*promo, note("showing"));
  AdListeners::videoAdClosedMethod.Subscribe(*promo, note("closed"));

  Preload(AdType::INTERSTITIAL);
  ad->ShowAd(AdType::INTERSTITIAL);
  RunCounterOut();
  ASSERT_TRUE(sdk->CloseShownAd());
  engine.RunFrames(3);
  sdk->Settle();
  engine.RunFrames(2);

  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "showing", "closed"}));
  const std::thread::id main = std::this_thread::get_id();
  for (const auto& id : threads) EXPECT_EQ(id, main);
  ASSERT_EQ(logLines.size(), logThreads.size());
  for (std::size_t i = 0; i < logLines.size(); ++i) {
    // Only lines about the interstitial are held to the main thread, since the sandbox may log
    // from its own.
    if (logLines[i].find("INTERSTITIAL AD") != std::string::npos) {
      EXPECT_EQ(logThreads[i], main) << logLines[i];
    }
  }
  EXPECT_TRUE(Logged("(------ CLOSED INTERSTITIAL AD ------"));
  // The listener lists are static and the subscribed lambdas refer to locals of this test, so they
  // must be gone before it returns.
  AdListeners::ClearAll();
}

// A paid report that arrives after the close has reloaded the format still names the object
// that earned it, not the fresh one in the field. The scripted SDK lets both callbacks be
// queued before either is handled.
TEST(AdPaidReports, APaidReportQueuedBehindTheCloseNamesTheObjectThatRaisedIt) {
  using testing_support::ScriptedAdsSdk;
  using testing_support::ScriptedFormat;
  Engine engine;
  engine.services().GetOrCreate<MainThreadQueue>();
  auto& device = engine.services().Emplace<DeviceInfo>();
  auto& backend = engine.services().Emplace<EngineAnalyticsService>();
  ScriptedAdsSdk& sdk = ScriptedAdsSdk::Install(engine);
  GameObject& root = engine.CreateObject("AdController");
  auto& ad = root.AddComponent<AdController>();
  ad.ANDROID_Interstitial = kInterstitialUnit;
  ad.sendAdPaidEvents = true;
  auto& analytics = root.AddComponent<ZorvAnalysisManager>();
  analytics.sendAdPaidEvents = [] { return true; };
  ad.fbhandler = analytics.HandleAs<ZorvAnalysisManager>();
  engine.RunFrame();
  // Start-up is bypassed by setting its outcome by hand; being online takes both the flag and the
  // device's reachability.
  ad.isFirstAdsFlowdone = true;
  AdConstants::isInternetAvaialble = true;
  device.SetReachability(NetworkReachability::ViaLocalNetwork);

  ad.RequestAndLoadInterstitialAd();
  // Kept from before the close: after the reload, Latest would return the replacement, and the
  // paid report would be raised on the wrong object.
  auto shown = sdk.Latest(ScriptedFormat::Interstitial);
  shown->RaiseLoaded();
  engine.RunFrame();
  // Enters where the countdown would have ended, as this engine has no counter panel.
  ad.ShowInterstitialAfterCounter();
  // All three callbacks are raised with no frame between them, so one frame handles them in order:
  // the close reloads the format, and only then is the paid report processed.
  shown->RaiseOpening();
  shown->RaiseClosed();
  shown->Raise(shown->paid,
               PaidImpression{AdValue{2500, "USD", AdValuePrecision::Precise}, {"shown-1", "ShownAdapter"}});
  engine.RunFrame();

  ASSERT_EQ(sdk.Made(ScriptedFormat::Interstitial), 2);  // the close reloaded it
  std::vector<std::string> networks;
  for (const auto& e : backend.Sent())
    if (e.name == "paid_ad_impressions") networks.push_back(e.values.at("network"));
  // One entry also shows that the report was sent once, not once per object.
  EXPECT_EQ(networks, std::vector<std::string>{"ShownAdapter"});
}

}  // namespace
}  // namespace zorv

// App-open ads on the sandbox ad network: the splash's request, the first-time show, the show
// on every return to the game, the mark that skips one return after another full-screen ad,
// and the one-load-at-a-time rule. Time is the engine's simulated clock, driven here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_sandbox_rig.h"
#include "ads/ad_controller.h"
#include "ads/remote_switches.h"
#include "analytics/zorv_analysis_manager.h"
#include "platform/engine/game_object.h"
#include "switch_table.h"

namespace zorv {
namespace {

constexpr const char* kOpenUnit = "app-open-unit";
constexpr const char* kInterstitialUnit = "interstitial-unit";
constexpr const char* kPaused = "=============== GAME PAUSED ===================";
constexpr const char* kUnpaused = "=============== GAME UNPAUSED ===================";
constexpr double kLoadLatency = 0.1;
constexpr double kStep = 0.05;

[[nodiscard]] AdsNetworkConfig QuickNetwork() {
  AdsNetworkConfig network = testing_support::QuickNetwork(kLoadLatency);
  // The ad's close reaches the game before the game gets its focus back.
  network.focusRegain = AdFocusRegain::AfterClosed;
  network.defaultUnit.player = AdPlayerPolicy{AdPlayerAction::Stay, 0};
  network.units[kOpenUnit] = network.defaultUnit;
  network.units[kOpenUnit].paid = {AdValue{3000, "USD", AdValuePrecision::Precise}};
  return network;
}

// A controller past its start-up, online, on the sandbox network, with its analytics.
struct Rig : testing_support::AdSandboxRig {
  explicit Rig(AdsNetworkConfig network = QuickNetwork()) {
    InstallServices(std::move(network), true);
    testing_support::UseSwitchTable(switches);

    GameObject& root = engine.CreateObject("AdController");
    ad = &root.AddComponent<AdController>();
    ad->ANDROID_OPEN_ADS = kOpenUnit;
    ad->ANDROID_Interstitial = kInterstitialUnit;
    ad->sendAdPaidEvents = true;
    analytics = &root.AddComponent<ZorvAnalysisManager>();
    analytics->analyticsType = AnalyticsType::FIREBASE;
    ad->fbhandler = analytics->HandleAs<ZorvAnalysisManager>();

    // Start-up runs its course offline and opens loading at once; then the network comes.
    RunStartUpOffline();
    GoOnline();
  }

  [[nodiscard]] bool Logged(const std::string& line) const { return capture.LoggedLine(line); }
  void Run(double seconds = kStep) { engine.RunSeconds(seconds); }
  void LoadAppOpen() {
    ad->RequestAndLoadOpenAd();
    Run(kLoadLatency + kStep);
    ASSERT_TRUE(ad->IsAdAvailable());
  }
  // The player leaves the game and comes back.
  void Return() {
    engine.SetFocus(false);
    engine.SetFocus(true);
    Run();
  }
  void Close() {
    ASSERT_TRUE(sdk->CloseShownAd());
    Run();
  }
  // An interstitial loaded and put on screen, as the countdown panel's end does.
  void ShowInterstitial() {
    ad->RequestAndLoadInterstitialAd();
    Run(kLoadLatency + kStep);
    ad->ShowInterstitialAfterCounter();
    Run();
    ASSERT_EQ(OnScreenUnit(), kInterstitialUnit);
  }

  AdController* ad = nullptr;
  ZorvAnalysisManager* analytics = nullptr;
  std::map<std::string, bool> switches{{"AppOpen_Ad_Active", true}};
};

TEST(AppOpenAds, AfterAnInterstitialTheNextReturnShowsNoAppOpenAdAndTheFollowingOneDoes) {
  Rig rig;
  rig.LoadAppOpen();
  rig.ShowInterstitial();

  rig.Close();  // the interstitial's close is the first return
  EXPECT_TRUE(rig.Logged(kUnpaused));
  EXPECT_EQ(rig.OnScreenUnit(), "");
  EXPECT_FALSE(AdConstants::IsAdWasShowing);
  EXPECT_TRUE(rig.ad->IsAdAvailable());

  rig.Return();
  EXPECT_EQ(rig.OnScreenUnit(), kOpenUnit);
}

TEST(AppOpenAds, ExactlyOneReturnIsSkippedAfterAFullScreenAdWhetherFocusComesBeforeOrAfterItsClose) {
  for (const AdFocusRegain order : {AdFocusRegain::BeforeClosed, AdFocusRegain::AfterClosed}) {
    SCOPED_TRACE(order == AdFocusRegain::BeforeClosed ? "focus before closed" : "focus after closed");
    AdsNetworkConfig network = QuickNetwork();
    network.focusRegain = order;
    Rig rig(network);
    rig.LoadAppOpen();
    rig.ShowInterstitial();

    rig.Close();  // its return of focus is the one skipped
    EXPECT_EQ(rig.OnScreenUnit(), "");
    EXPECT_FALSE(AdConstants::IsAdWasShowing);

    rig.Return();
    EXPECT_EQ(rig.OnScreenUnit(), kOpenUnit);
    EXPECT_EQ(rig.Count(kOpenUnit, "failedToShow"), 0);
  }
}

TEST(AppOpenAds, AReturnWhileAFullScreenAdIsOnScreenIsSkippedAndCounted) {
  Rig rig;
  std::vector<std::string> skipped;
  rig.engine.events().AddListener([&skipped](const EngineEvent& e) {
    if (e.type == "skip") skipped.push_back(e.Text("format"));
  });
  rig.LoadAppOpen();
  rig.ShowInterstitial();

  // The loading screen's first-time path and a return, both while the interstitial is up.
  rig.ad->ShowAppOpenAdAtFirstTimeIfAvailable();
  rig.Return();
  EXPECT_EQ(rig.Count(kOpenUnit, "show"), 0);
  EXPECT_EQ(rig.OnScreenUnit(), kInterstitialUnit);
  EXPECT_TRUE(rig.ad->IsAdAvailable()) << "the loaded app-open ad is kept for later";
  // The return is the one the interstitial's mark skips; the first-time path was skipped.
  EXPECT_EQ(skipped, std::vector<std::string>{"OPEN_AD"});
}

TEST(AppOpenAds, NoSecondAppOpenAdWhileOneIsOnScreenAndTheCloseRequestsTheNext) {
  Rig rig;
  rig.LoadAppOpen();
  rig.Return();
  ASSERT_EQ(rig.OnScreenUnit(), kOpenUnit);
  EXPECT_TRUE(rig.Logged("------ SHOWING OPEN AD -------"));

  rig.Return();
  rig.ad->ShowAppOpenAdAtFirstTimeIfAvailable();
  rig.Run();
  EXPECT_EQ(rig.Count(kOpenUnit, "show"), 1);
  EXPECT_EQ(rig.Count(kOpenUnit, "failedToShow"), 0);

  // Reported as shown, and its impression counted in the app-open revenue bucket.
  const auto& sent = rig.app->Sent();
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const AppAnalyticsEvent& e) {
    return e.name == "Ads_Analysis" && e.parameters.size() == 1 &&
           std::get<std::string>(e.parameters[0].value) == "OPEN AD";
  }));
  EXPECT_NE(rig.analytics->getAdValue("OPEN_AD"), "0");

  rig.Close();
  EXPECT_TRUE(rig.Logged("------ CLOSED OPEN AD -------"));
  EXPECT_EQ(rig.Count(kOpenUnit, "load"), 2);
}

TEST(AppOpenAds, TheSplashAndFirstTimePathsIgnoreThePolicyThatKeepsTheReturnPathDark) {
  struct Case {
    const char* name;
    void (*apply)();
  };
  const Case cases[] = {
      {"ads switched off", [] { AdConstants::disableAds(); }},
      {"no internet", [] { AdConstants::isInternetAvaialble = false; }},
      {"app-open off on this device", [] { AdConstants::showAppOpenAd = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.apply();
    rig.ad->RequestAppOpenAtStartOfGame();
    rig.Run(kLoadLatency + kStep);
    ASSERT_TRUE(rig.ad->IsAdAvailable());

    rig.Return();
    EXPECT_EQ(rig.Count(kOpenUnit, "show"), 0);

    rig.ad->ShowAppOpenAdAtFirstTimeIfAvailable();
    EXPECT_EQ(rig.OnScreenUnit(), kOpenUnit);
  }
}

TEST(AppOpenAds, WithTheSwitchOffARegainOnlyLogs) {
  Rig rig;
  rig.LoadAppOpen();
  rig.switches["AppOpen_Ad_Active"] = false;
  rig.engine.SetFocus(false);
  const std::size_t logged = rig.logLines.size();
  const std::size_t recorded = rig.sdk->Records().size();

  rig.engine.SetFocus(true);
  rig.Run();
  EXPECT_EQ(std::vector<std::string>(rig.logLines.begin() + static_cast<std::ptrdiff_t>(logged), rig.logLines.end()),
            std::vector<std::string>{kUnpaused});
  EXPECT_EQ(rig.sdk->Records().size(), recorded);
  EXPECT_TRUE(rig.ad->IsAdAvailable());
  EXPECT_TRUE(rig.Logged(kPaused));
}

TEST(AppOpenAds, AFailedLoadLogsAndLeavesNoAdAndTheNextReturnAsksAgain) {
  AdsNetworkConfig network = QuickNetwork();
  network.units[kOpenUnit].fill = 0;
  Rig rig(network);
  rig.ad->RequestAndLoadOpenAd();
  rig.Run(kLoadLatency + kStep);
  EXPECT_TRUE(rig.Logged("------ LOAD FAILED OPEN AD -------"));
  EXPECT_FALSE(rig.ad->IsAdAvailable());
  EXPECT_FALSE(rig.ad->IsOpenAdLoading());

  rig.Return();
  EXPECT_EQ(rig.Count(kOpenUnit, "load"), 2);
}

// The splash, the first loading screen, a return and the test panel all ask before the
// splash's load has arrived: one load serves them all, on either callback thread.
TEST(AppOpenAds, OverlappingRequestsMakeOneLoad) {
  for (const AdCallbackThread thread : {AdCallbackThread::Main, AdCallbackThread::Sandbox}) {
    SCOPED_TRACE(std::string(AdCallbackThreadName(thread)));
    AdsNetworkConfig network = QuickNetwork();
    network.units[kOpenUnit].callbackThread = thread;
    Rig rig(network);
    rig.ad->RequestAppOpenAtStartOfGame();
    rig.ad->ShowAppOpenAdAtFirstTimeIfAvailable();
    rig.Return();
    rig.ad->LoadAd(AdType::OPEN_AD);
    EXPECT_EQ(rig.Count(kOpenUnit, "load"), 1);

    rig.Run(kLoadLatency + kStep);
    EXPECT_EQ(rig.Count(kOpenUnit, "load"), 1);
    EXPECT_EQ(rig.Count(kOpenUnit, "loaded"), 1);
    ASSERT_TRUE(rig.ad->IsAdAvailable());
    rig.ad->ShowAppOpenAdAtFirstTimeIfAvailable();
    EXPECT_EQ(rig.OnScreenUnit(), kOpenUnit);
  }
}

// The reload after a close or a failed show is refused (offline here): the used ad must not
// stay on offer for the next occasion.
TEST(AppOpenAds, AnAdDismissedOrFailedToShowIsNeverShownAgain) {
  struct Case {
    const char* name;
    bool failShow;
    const char* line;
  };
  for (const Case c : {Case{"dismissed", false, "------ CLOSED OPEN AD -------"},
                       Case{"failed to show", true, "------ SHOWING FAILED OPEN AD -------"}}) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.LoadAppOpen();
    if (c.failShow) rig.sdk->FailNextShow();
    rig.ad->ShowAppOpenAdAtFirstTimeIfAvailable();
    AdConstants::isInternetAvaialble = false;
    rig.Run();
    if (!c.failShow) rig.Close();
    EXPECT_TRUE(rig.Logged(c.line));
    EXPECT_FALSE(rig.ad->IsAdAvailable());
    EXPECT_FALSE(rig.ad->isOpenAdBeingRequested);
    EXPECT_EQ(rig.Count(kOpenUnit, "load"), 1);

    AdConstants::isInternetAvaialble = true;
    rig.Return();
    rig.ad->ShowAppOpenAdAtFirstTimeIfAvailable();
    rig.Run();
    EXPECT_EQ(rig.Count(kOpenUnit, "show"), 1);
    EXPECT_EQ(rig.Count(kOpenUnit, "load"), 2);  // a fresh one for the next occasion
  }
}

}  // namespace
}  // namespace zorv

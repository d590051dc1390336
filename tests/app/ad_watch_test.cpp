#include "app/ad_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/main_thread_dispatcher.h"

namespace zorv {
namespace {

struct AdWatchTest : ::testing::Test {
  void SetUp() override {
    engine.events().AddListener([this](const EngineEvent& e) {
      if (e.type == "ad") ads.push_back(e.Text("format") + " " + e.Text("event"));
      if (e.type == "analytics") sent.push_back(e.Text("backend") + " " + e.Text("name") + " " + e.Text("params"));
    });
    engine.services().GetOrCreate<MainThreadQueue>();
    AdsNetworkConfig config;
    config.defaultUnit.player = AdPlayerPolicy{AdPlayerAction::Stay, 0};
    config.defaultUnit.loadLatency = 1;
    sdk = &AdsSdkSandbox::Install(engine, config);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += engine.settings().frameStep) {
      engine.RunFrame();
      watch.Tick();
    }
  }

  Engine engine;
  AdWatch watch{engine};
  AdsSdkSandbox* sdk = nullptr;
  std::vector<std::string> ads;
  std::vector<std::string> sent;
};

TEST_F(AdWatchTest, PutsEveryAdHappeningOnTheBusAndTalliesItByFormat) {
  auto rewarded = sdk->CreateRewarded("unit-rw");
  rewarded->Load(AdRequest{});
  watch.Tick();
  EXPECT_EQ(watch.StateOf("REWARDED"), AdWatch::AdState::Loading);
  Run(1.1);
  EXPECT_EQ(watch.StateOf("rewarded"), AdWatch::AdState::Loaded);
  rewarded->Show();
  Run(0.1);
  EXPECT_EQ(watch.StateOf("REWARDED"), AdWatch::AdState::Shown);
  ASSERT_TRUE(sdk->WatchShownAd());
  Run(0.1);
  EXPECT_EQ(watch.StateOf("REWARDED"), AdWatch::AdState::None);
  EXPECT_EQ(watch.StateOf("INTERSTITIAL"), AdWatch::AdState::None);

  std::vector<std::string> lifecycle;
  for (const std::string& a : ads)
    if (a != "REWARDED paid") lifecycle.push_back(a);
  EXPECT_EQ(lifecycle, (std::vector<std::string>{"REWARDED load", "REWARDED loaded", "REWARDED show", "REWARDED opening",
                                                 "REWARDED earned", "REWARDED closed"}));
  const AdFormatTally& t = watch.Formats().at("REWARDED");
  EXPECT_EQ(t.requested, 1);
  EXPECT_EQ(t.loaded, 1);
  EXPECT_EQ(t.shown, 1);
  EXPECT_EQ(t.failed, 0);
  EXPECT_EQ(t.earned, 1);
}

TEST_F(AdWatchTest, FailedLoadsAndShowsCountAsFailedAndLeaveNoAd) {
  auto first = sdk->CreateInterstitial("unit-int");
  sdk->FailNextLoad();
  first->Load(AdRequest{});
  Run(1.1);
  EXPECT_EQ(watch.StateOf("INTERSTITIAL"), AdWatch::AdState::None);
  first->Load(AdRequest{});
  Run(1.1);
  sdk->FailNextShow();
  first->Show();
  Run(0.1);
  EXPECT_EQ(watch.StateOf("INTERSTITIAL"), AdWatch::AdState::None);
  const AdFormatTally& t = watch.Formats().at("INTERSTITIAL");
  EXPECT_EQ(t.requested, 2);
  EXPECT_EQ(t.loaded, 1);
  EXPECT_EQ(t.shown, 0);
  EXPECT_EQ(t.failed, 2);
}

TEST_F(AdWatchTest, SendsOfBothBackEndsBecomeAnalyticsEventsWithTheirParameters) {
  auto& app = engine.services().GetOrCreate<AppAnalyticsService>();
  auto& custom = engine.services().GetOrCreate<EngineAnalyticsService>();
  ASSERT_TRUE(app.LogEvent("Ads_Analysis", {{"Ads", std::string("STATIC")}, {"count", std::int64_t{2}}}));
  ASSERT_TRUE(custom.CustomEvent("Ads_States", {{"1.0", "LOADED"}}));
  EXPECT_FALSE(watch.EventSent("Ads_Analysis"));  // not read before the frame ends
  Run(0.01);
  EXPECT_EQ(sent, (std::vector<std::string>{R"(app Ads_Analysis {"Ads":"STATIC","count":2})",
                                            R"(engine Ads_States {"1.0":"LOADED"})"}));
  EXPECT_TRUE(watch.EventSent("Ads_Analysis"));
  EXPECT_TRUE(watch.EventSent("Ads_States"));
  EXPECT_FALSE(watch.EventSent("Game_Version"));
}

// A bucket's report is the revenue event the reset to "0" follows; other writes of "0" are not.
TEST_F(AdWatchTest, ABucketResetAfterItsRevenueEventIsOneReport) {
  auto& app = engine.services().GetOrCreate<AppAnalyticsService>();
  engine.store().SetString("tROASREWARDED", "0");  // a first write, nothing sent
  ASSERT_TRUE(app.LogEvent("paid_ad_impressions_new", {{"value", 0.012}, {"currency", std::string("USD")}}));
  engine.store().SetString("tROASREWARDED", "0");
  engine.store().SetString("tROASSTATIC", "0");  // the same event does not report twice
  ASSERT_TRUE(app.LogEvent("Ads_Analysis"));
  engine.store().SetString("tROASSTATIC", "0");  // after another event: no report
  ASSERT_TRUE(app.LogEvent("paid_ad_impressions_new", {{"value", 0.025}}));
  engine.store().SetString("tROASREWARDED", "0");
  engine.store().SetString("tROASINTERSTITIAL", "0.004");

  ASSERT_EQ(watch.Revenue().size(), 1u);
  EXPECT_EQ(watch.Revenue().at("tROASREWARDED").reports, 2);
  EXPECT_EQ(watch.Revenue().at("tROASREWARDED").reportedMicros, 37'000);
  const std::string summary = watch.Summary();
  EXPECT_NE(summary.find("tROASREWARDED: 2 sent, 0.037000 in all, 0 held"), std::string::npos) << summary;
  EXPECT_NE(summary.find("tROASINTERSTITIAL: 0 sent, 0.000000 in all, 0.004 held"), std::string::npos) << summary;
}

TEST_F(AdWatchTest, RewardOutcomesAreTalliedPerScreen) {
  engine.events().Emit("reward", {{"screen", std::string("menu")}, {"granted", true}});
  engine.events().Emit("reward", {{"screen", std::string("menu")}, {"granted", false}});
  engine.events().Emit("reward", {{"screen", std::string("hud")}, {"granted", true}});
  EXPECT_EQ(watch.Rewards().at("menu").granted, 1);
  EXPECT_EQ(watch.Rewards().at("menu").refused, 1);
  EXPECT_EQ(watch.Rewards().at("hud").granted, 1);
  EXPECT_NE(watch.Summary().find("menu: 1 granted, 1 without reward"), std::string::npos) << watch.Summary();
}

}  // namespace
}  // namespace zorv

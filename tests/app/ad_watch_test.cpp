/*
 * Checks the code that follows ads from the outside and the bot that clears dialogs out of the
 * way. AdWatch turns the sandbox SDK's records and the analytics sends into events on the engine's
 * bus and keeps tallies per ad format, revenue bucket and reward screen. The banner tests read a
 * view's kind and state from the live views. The dialog tests build small scenes and let
 * AdDialogBot press their buttons. Time moves only through each fixture's Run, which ticks the
 * watch after a frame but the bot before it.
 */
#include "app/ad_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/progress_store.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

// The listener gathers what the watch emits as short texts such as "REWARDED load", so tests can
// compare whole sequences. The sandbox is set up so that nothing happens to a shown ad unless the
// test asks for it.
struct AdWatchTest : ::testing::Test {
  void SetUp() override {
    engine.events().AddListener([this](const EngineEvent& e) {
      if (e.type == "ad") ads.push_back(e.Text("format") + " " + e.Text("event"));
      if (e.type == "analytics") sent.push_back(e.Text("backend") + " " + e.Text("name") + " " + e.Text("params"));
    });
    engine.services().GetOrCreate<MainThreadQueue>();
    AdsNetworkConfig config;
    // With Stay, a shown ad remains open until the test calls WatchShownAd or CloseShownAd, which
    // makes the Shown state observable.
    config.defaultUnit.player = AdPlayerPolicy{AdPlayerAction::Stay, 0};
    // Loads take one second, hence the Run(1.1) after each of them.
    config.defaultUnit.loadLatency = 1;
    sdk = &AdsSdkSandbox::Install(engine, config);
  }
  // The tick follows the frame, so the watch sees what that frame produced. Any positive time runs
  // at least one frame.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += engine.settings().frameStep) {
      engine.RunFrame();
      watch.Tick();
    }
  }

  Engine engine;
  // The watch is built from the engine, so it has to be declared after it; members are destroyed
  // in reverse order, and the watch goes first.
  AdWatch watch{engine};
  AdsSdkSandbox* sdk = nullptr;
  std::vector<std::string> ads;
  std::vector<std::string> sent;
};

TEST_F(AdWatchTest, PutsEveryAdHappeningOnTheBusAndTalliesItByFormat) {
  auto rewarded = sdk->CreateRewarded("unit-rw");
  rewarded->Load(AdRequest{});
  // No frame has run yet: a tick alone is enough to read the request, and the load is still under
  // way.
  watch.Tick();
  EXPECT_EQ(watch.StateOf("REWARDED"), AdWatch::AdState::Loading);
  Run(1.1);
  // Format names are matched without regard to case.
  EXPECT_EQ(watch.StateOf("rewarded"), AdWatch::AdState::Loaded);
  rewarded->Show();
  Run(0.1);
  EXPECT_EQ(watch.StateOf("REWARDED"), AdWatch::AdState::Shown);
  // Watching to the end both earns the reward and closes the ad, so the state falls back to None
  // and two more events appear.
  ASSERT_TRUE(sdk->WatchShownAd());
  Run(0.1);
  EXPECT_EQ(watch.StateOf("REWARDED"), AdWatch::AdState::None);
  EXPECT_EQ(watch.StateOf("INTERSTITIAL"), AdWatch::AdState::None);

  // The paid record is left out because its place among the others is not part of what is checked
  // here.
  std::vector<std::string> lifecycle;
  for (const std::string& a : ads)
    if (a != "REWARDED paid") lifecycle.push_back(a);
  EXPECT_EQ(lifecycle, (std::vector<std::string>{"REWARDED load", "REWARDED loaded", "REWARDED show",
                                                 "REWARDED opening", "REWARDED earned", "REWARDED closed"}));
  const AdFormatTally& t = watch.Formats().at("REWARDED");
  EXPECT_EQ(t.requested, 1);
  EXPECT_EQ(t.loaded, 1);
  EXPECT_EQ(t.shown, 1);
  EXPECT_EQ(t.failed, 0);
  EXPECT_EQ(t.earned, 1);
}

TEST_F(AdWatchTest, FailedLoadsAndShowsCountAsFailedAndLeaveNoAd) {
  auto first = sdk->CreateInterstitial("unit-int");
  // The failure applies to one load only; the same ad object loads normally on its second try.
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
  // Two requests, of which one loaded. The failed tally adds the failed load and the failed show,
  // and a show that fails never counts as shown.
  const AdFormatTally& t = watch.Formats().at("INTERSTITIAL");
  EXPECT_EQ(t.requested, 2);
  EXPECT_EQ(t.loaded, 1);
  EXPECT_EQ(t.shown, 0);
  EXPECT_EQ(t.failed, 2);
}

TEST_F(AdWatchTest, SendsOfBothBackEndsBecomeAnalyticsEventsWithTheirParameters) {
  auto& app = engine.services().GetOrCreate<AppAnalyticsService>();
  auto& custom = engine.services().GetOrCreate<EngineAnalyticsService>();
  // One text and one integer parameter, since they are written differently: the JSON below quotes
  // "STATIC" but not 2.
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
  // Neither a frame nor a tick runs in this test, so matching a reset to its event depends only on
  // the order of the sends and the store writes.
  auto& app = engine.services().GetOrCreate<AppAnalyticsService>();
  engine.store().SetString("tROASREWARDED", "0");  // a first write, nothing sent
  ASSERT_TRUE(app.LogEvent("paid_ad_impressions_new", {{"value", 0.012}, {"currency", std::string("USD")}}));
  // This reset directly follows the revenue event, so it is the first report, worth 12000 micros.
  // It also uses the event up, which is why the next write of "0" does not count.
  engine.store().SetString("tROASREWARDED", "0");
  engine.store().SetString("tROASSTATIC", "0");  // the same event does not report twice
  ASSERT_TRUE(app.LogEvent("Ads_Analysis"));
  engine.store().SetString("tROASSTATIC", "0");  // after another event: no report
  ASSERT_TRUE(app.LogEvent("paid_ad_impressions_new", {{"value", 0.025}}));
  // The second report adds 25000 micros to the 12000, giving the 37000 checked below.
  engine.store().SetString("tROASREWARDED", "0");
  engine.store().SetString("tROASINTERSTITIAL", "0.004");

  // Revenue has entries only for buckets that reported. The INTERSTITIAL bucket, which merely
  // holds 0.004, still shows up in the summary.
  ASSERT_EQ(watch.Revenue().size(), 1u);
  EXPECT_EQ(watch.Revenue().at("tROASREWARDED").reports, 2);
  EXPECT_EQ(watch.Revenue().at("tROASREWARDED").reportedMicros, 37'000);
  const std::string summary = watch.Summary();
  EXPECT_NE(summary.find("tROASREWARDED: 2 sent, 0.037000 in all, 0 held"), std::string::npos) << summary;
  EXPECT_NE(summary.find("tROASINTERSTITIAL: 0 sent, 0.000000 in all, 0.004 held"), std::string::npos) << summary;
}

TEST_F(AdWatchTest, RewardOutcomesAreTalliedPerScreen) {
  // The events are emitted by hand in the form the watch expects: a screen name and whether the
  // reward was granted.
  engine.events().Emit("reward", {{"screen", std::string("menu")}, {"granted", true}});
  engine.events().Emit("reward", {{"screen", std::string("menu")}, {"granted", false}});
  engine.events().Emit("reward", {{"screen", std::string("hud")}, {"granted", true}});
  EXPECT_EQ(watch.Rewards().at("menu").granted, 1);
  EXPECT_EQ(watch.Rewards().at("menu").refused, 1);
  EXPECT_EQ(watch.Rewards().at("hud").granted, 1);
  EXPECT_NE(watch.Summary().find("menu: 1 granted, 1 without reward"), std::string::npos) << watch.Summary();
}

// Banner views and app-open ads are formats of their own, never counted as interstitials.
TEST_F(AdWatchTest, BannerAndAppOpenRecordsHaveFormatsOfTheirOwn) {
  auto banner = sdk->CreateBannerView("unit-banner", AdSize::Standard(), AdPosition::Bottom);
  banner->Load(AdRequest{});
  // The callback hands over ownership, and the ad has to be kept here because it is shown later.
  std::unique_ptr<AppOpenAd> open;
  sdk->LoadAppOpen("unit-open", ScreenOrientation::Portrait, AdRequest{},
                   [&](std::unique_ptr<AppOpenAd> ad, std::optional<AdError>) { open = std::move(ad); });
  Run(1.1);
  EXPECT_EQ(watch.StateOf("OPEN_AD"), AdWatch::AdState::Loaded);
  EXPECT_EQ(watch.StateOf("INTERSTITIAL"), AdWatch::AdState::None);
  ASSERT_TRUE(open);
  open->Show();
  Run(0.1);
  EXPECT_EQ(watch.StateOf("open_ad"), AdWatch::AdState::Shown);
  // The format must have no entry at all, not just a zero count.
  EXPECT_FALSE(watch.Formats().contains("INTERSTITIAL"));
  EXPECT_EQ(watch.Formats().at("BANNER").loaded, 1);
  EXPECT_EQ(watch.Formats().at("OPEN_AD").shown, 1);
  EXPECT_NE(watch.Summary().find("OPEN_AD: 1 requested, 1 loaded, 1 shown, 0 failed"), std::string::npos)
      << watch.Summary();
}

TEST_F(AdWatchTest, ABannerKindIsNoneHiddenOrShownAsItsLiveViewIs) {
  EXPECT_EQ(BannerStateOf(engine, BannerKind::Banner), BannerState::None);
  auto banner = sdk->CreateBannerView("unit-banner", AdSize::Smart(), AdPosition::Bottom);
  auto native = sdk->CreateBannerView("unit-native", AdSize::MediumRectangle(), AdPosition::BottomLeft);
  // Neither view gets a Show call before the wait: the banner appears by itself once loaded, while
  // the Hide made during loading still holds for the native view afterwards.
  banner->Load(AdRequest{});
  native->Load(AdRequest{});
  native->Hide();
  EXPECT_EQ(BannerStateOf(engine, BannerKind::Banner), BannerState::Hidden);  // still loading
  Run(1.1);
  EXPECT_EQ(BannerStateOf(engine, BannerKind::Banner), BannerState::Shown);
  EXPECT_EQ(BannerStateOf(engine, BannerKind::Native), BannerState::Hidden);
  EXPECT_EQ(BannerStateOf(engine, BannerKind::Adaptive), BannerState::None);
  native->Show();
  EXPECT_EQ(BannerStateOf(engine, BannerKind::Native), BannerState::Shown);
  banner->Destroy();  // a destroyed view is gone, even while its owner still holds it
  EXPECT_EQ(BannerStateOf(engine, BannerKind::Banner), BannerState::None);
  // Dropping the owner's handle removes the view just as Destroy does.
  native.reset();
  EXPECT_EQ(BannerStateOf(engine, BannerKind::Native), BannerState::None);
}

TEST(BannerKind, TheSizeTellsTheViewsApartWithoutAController) {
  struct Case {
    AdSize size;
    BannerKind want;
  };
  const Case cases[] = {{AdSize::Standard(), BannerKind::Banner},
                        {AdSize::Smart(), BannerKind::Banner},
                        {AdSize::AnchoredAdaptive(ScreenOrientation::LandscapeLeft), BannerKind::Adaptive},
                        {AdSize::MediumRectangle(), BannerKind::Native}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AdSizeKindName(c.size.kind)));
    BannerViewInfo view;
    // Only the size is filled in and no controller is passed, so the size alone has to decide.
    // Standard and smart sizes both count as Banner.
    view.size = c.size;
    EXPECT_EQ(BannerKindOf(view, nullptr), c.want);
  }
}

// The game's own dialogs, as their templates name things.
struct DialogBotTest : ::testing::Test {
  // The press is recorded by a handler of its own, and tests add the button's real effect as a
  // further one. The list is held by reference and must outlive the button.
  static Button& AddButton(GameObject& parent, const std::string& name, std::vector<std::string>& pressed) {
    auto& button = parent.AddChild(name).AddComponent<Button>();
    button.onClick.Add("press", name, [&pressed, name] { pressed.push_back(name); });
    return button;
  }
  // The frame at the end lets the scene settle before the bot first looks at it.
  void Open(const std::function<void(Engine&)>& build) {
    engine.AddScene("Dialogs", build);
    engine.LoadScene("Dialogs");
    engine.RunFrame();
  }
  // Runs the bot as the autoplay does, once before each frame.
  void Run(double seconds) {
    // The result of Tick is ignored here; it tells whether a dialog still keeps the bot from
    // playing on.
    for (double t = 0; t < seconds; t += engine.settings().frameStep) {
      (void)bot.Tick();
      engine.RunFrame();
    }
  }
  Engine engine;
  AdDialogBot bot{engine};
  std::vector<std::string> pressed;
};

TEST_F(DialogBotTest, ClosesAPromotionOnlyOnceItsCloseButtonCanBePressed) {
  // Filled in when the scene is built. It points into the dialog, so it must not be used once the
  // dialog has been destroyed.
  Button* close = nullptr;
  Open([&](Engine& e) {
    GameObject& dialog = e.CreateObject("ZorvCrossPromotions");
    AddButton(dialog, "btn_Get", pressed);
    close = &AddButton(dialog, "btn_Cross", pressed);
    close->interactable = false;  // a rewarded dialog counting down
    close->onClick.Add("CloseAd", "", [&e] { e.Destroy(*e.FindObject("ZorvCrossPromotions")); });
  });
  // Twice the time that is enough for the press further down, so the empty list shows that the bot
  // respects the disabled button and does not take btn_Get instead.
  Run(6);
  EXPECT_TRUE(pressed.empty());
  EXPECT_TRUE(bot.Tick());  // still waiting behind it
  close->interactable = true;
  Run(3);
  EXPECT_EQ(pressed, (std::vector<std::string>{"btn_Cross"}));
  EXPECT_EQ(bot.PromotionsClosed(), 1);
  EXPECT_FALSE(bot.Tick());  // gone: the bot plays on
}

TEST_F(DialogBotTest, PressesNothingUnderAFullScreenAd) {
  engine.services().GetOrCreate<MainThreadQueue>();
  AdsNetworkConfig config;
  config.defaultUnit.player = AdPlayerPolicy{AdPlayerAction::Stay, 0};
  AdsSdkSandbox& sdk = AdsSdkSandbox::Install(engine, config);
  Open([&](Engine& e) {
    GameObject& dialog = e.CreateObject("ZorvCrossPromotions");
    AddButton(dialog, "btn_Cross", pressed).onClick.Add("CloseAd", "", [&e, &dialog] { e.Destroy(dialog); });
  });
  std::unique_ptr<AppOpenAd> open;
  sdk.LoadAppOpen("unit-open", ScreenOrientation::Portrait, AdRequest{},
                  [&](std::unique_ptr<AppOpenAd> ad, std::optional<AdError>) { open = std::move(ad); });
  // The dialog is already open while the ad loads, so the bot's pause before a press has to be
  // longer than this for the list to stay empty.
  Run(1.1);
  ASSERT_TRUE(open);
  open->Show();
  // Longer than the three seconds that suffice once the ad is closed, so it is the ad that holds
  // the bot back.
  Run(4);
  EXPECT_TRUE(pressed.empty());
  ASSERT_TRUE(sdk.CloseShownAd());
  Run(3);
  EXPECT_EQ(pressed, (std::vector<std::string>{"btn_Cross"}));
}

TEST_F(DialogBotTest, RatesFiveStarsTheFirstTimeAndPutsOffLaterDialogs) {
  auto build = [&](Engine& e) {
    GameObject& dialog = e.CreateObject("PotraitNativeAndroidRateDialogMenu");
    // The stars are named "0" to "4", so the fifth star is the button "4".
    for (int i = 0; i < 5; ++i) AddButton(dialog, std::to_string(i), pressed);
    Button& rate = AddButton(dialog, "rateButton", pressed);
    // Rating becomes possible only after a star is pressed, which forces the order "4", then
    // "rateButton".
    rate.interactable = false;
    for (int i = 0; i < 5; ++i)
      dialog.FindChild(std::to_string(i))->GetComponent<Button>()->onClick.Add("starsClicked", "", [&rate] {
        rate.interactable = true;
      });
    auto close = [&e] { e.Destroy(*e.FindObject("PotraitNativeAndroidRateDialogMenu")); };
    rate.onClick.Add("rateInStoreClicked", "", close);
    AddButton(dialog, "exitButton", pressed).onClick.Add("laterBtnClicked", "", close);
  };
  Open(build);
  Run(4);
  EXPECT_EQ(pressed, (std::vector<std::string>{"4", "rateButton"}));
  EXPECT_EQ(bot.RatingsGiven(), 1);
  pressed.clear();
  // The same bot meets a fresh copy of the dialog. It remembers having rated once, so it presses
  // exitButton and touches no star.
  Open(build);
  Run(4);
  EXPECT_EQ(pressed, (std::vector<std::string>{"exitButton"}));
}

}  // namespace
}  // namespace zorv

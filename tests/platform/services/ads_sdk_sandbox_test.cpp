/*
 * Drives the sandbox ad SDK through a simulated engine and checks which callbacks arrive, in what
 * order and when. Most tests share a fixture whose journal collects ad callbacks and focus changes
 * as short strings, so one comparison covers the order of both. A test installs a network config,
 * creates an ad with its handlers attached, calls Load and Show, runs simulated time past the
 * configured latencies, and then compares the journal. The SDK must be installed before an ad is
 * created, and handlers must be attached before loading. Other tests cover config parsing, world
 * installation and SDK lookup.
 */
#include "platform/services/ads_sdk_sandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/services/device_info.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/world.h"
#include "scripted_ads_sdk.h"

namespace zorv {
namespace {

// Writes focus changes into the same journal as the ad callbacks.
class FocusProbe : public Component {
 public:
  // May be empty: the component exists before the fixture assigns this, so a focus change in
  // between is dropped.
  std::function<void(bool)> changed;

 private:
  void OnApplicationFocus(bool focused) override {
    if (changed) changed(focused);
  }
};

// One journal entry. With a queue, time is when the queued note ran, while thread is still the one
// that raised the callback.
struct Arrival {
  std::string what;
  double time;
  std::thread::id thread;
};

// Holds the engine, the installed sandbox and the journal. Tests with several cases reuse one
// engine, so each case clears the journal and installs a fresh network, while the clock carries
// on.
struct AdsSandbox : ::testing::Test {
  void SetUp() override {
    engine.CreateObject("probe").AddComponent<FocusProbe>().changed = [this](bool focused) {
      // Focus changes are written straight to the journal even when ad callbacks go through the
      // queue, so a test can see whether focus came back before or after a queued note.
      journal.push_back({focused ? "focus" : "blur", engine.clock().RealTime(), std::this_thread::get_id()});
    };
  }

  // Can be called repeatedly on the same engine. It refreshes the pointer that the ad helpers
  // below use, so it must come before Interstitial or Rewarded.
  AdsSdkSandbox& Install(AdsNetworkConfig config = {}) {
    sdk = &AdsSdkSandbox::Install(engine, std::move(config));
    return *sdk;
  }

  // What the game's controller does with a callback: note it on the main thread. With a queue
  // the note is marshalled through it, from whichever thread raised the callback.
  void Arrive(std::string what) {
    // Read here because the queued lambda runs later, on the thread that drains the queue.
    const std::thread::id thread = std::this_thread::get_id();
    if (queue) {
      queue->Enqueue([this, what = std::move(what), thread] {
        journal.push_back({what, engine.clock().RealTime(), thread});
      });
    } else {
      // The direct path has no lock, so it is only valid when callbacks are raised on the main
      // thread.
      journal.push_back({std::move(what), engine.clock().RealTime(), thread});
    }
  }
  // Keeps its own copy of the text and passes on a copy at each call, so a callback raised twice
  // gives two full entries.
  std::function<void()> Note(std::string what) {
    return [this, what] { Arrive(what); };
  }
  // Appends the code to the name, so an error with code 3 noted as failedToLoad becomes
  // "failedToLoad:3".
  std::function<void(const AdError&)> NoteError(std::string what) {
    return [this, what](const AdError& e) { Arrive(what + ":" + std::to_string(e.code)); };
  }

  void AttachFullScreen(FullScreenAd& ad) {
    ad.OnOpening(Note("opening"));
    ad.OnFailedToShow(NoteError("failedToShow"));
    ad.OnClosed(Note("closed"));
    // Packs value, currency, precision and adapter into one string, such as "paid:4000 USD Precise
    // AdapterA", so that a single comparison checks them all.
    ad.OnPaid([this](const PaidImpression& p) {
      Arrive("paid:" + std::to_string(p.value.valueMicros) + " " + p.value.currencyCode + " " +
             std::string(AdValuePrecisionName(p.value.precision)) + " " + p.responseInfo.adapterClassName);
    });
  }
  // Hooks up the journal and hands the ad back under its concrete type. The handlers capture the
  // fixture, so the ad must not outlive it.
  template <class Ad>
  std::unique_ptr<Ad> Attach(std::unique_ptr<Ad> ad) {
    ad->OnLoaded(Note("loaded"));
    ad->OnFailedToLoad(NoteError("failedToLoad"));
    AttachFullScreen(*ad);
    // Only rewarded ads take a reward handler this way. The constexpr test drops the call for
    // interstitials, which would otherwise have to offer the method too. A rewarded interstitial
    // gets its reward handler through Show instead.
    if constexpr (std::is_base_of_v<RewardedAd, Ad>)
      ad->OnEarnedReward([this](const AdReward& r) { Arrive("earned:" + r.type); });
    return ad;
  }
  std::unique_ptr<InterstitialAd> Interstitial(std::string unit = "inter") {
    return Attach(sdk->CreateInterstitial(std::move(unit)));
  }
  std::unique_ptr<RewardedAd> Rewarded(std::string unit = "rewarded") {
    return Attach(sdk->CreateRewarded(std::move(unit)));
  }

  [[nodiscard]] std::vector<std::string> Whats() const {
    std::vector<std::string> out;
    for (const auto& a : journal) out.push_back(a.what);
    return out;
  }
  [[nodiscard]] int Count(std::string_view what) const {
    int n = 0;
    for (const auto& a : journal) n += a.what == what;
    return n;
  }
  // Returns the first match, or null if there is none. The pointer goes stale once the journal
  // grows or is cleared.
  [[nodiscard]] const Arrival* Find(std::string_view what) const {
    for (const auto& a : journal)
      if (a.what == what) return &a;
    return nullptr;
  }

  Engine engine;
  AdsSdkSandbox* sdk = nullptr;
  // Null means callbacks are noted directly. A test that sets it gets marshalled notes from then
  // on.
  MainThreadQueue* queue = nullptr;
  std::vector<Arrival> journal;  // main thread only
};

// Puts the unit in as the default, so it applies to every unit id that has no entry of its own.
AdsNetworkConfig Network(AdUnitConfig unit, AdFocusRegain regain = AdFocusRegain::BeforeClosed) {
  AdsNetworkConfig config;
  config.defaultUnit = std::move(unit);
  config.focusRegain = regain;
  return config;
}

// With no arguments the ad fills, loads after one second and stays on screen until the test closes
// it. The 5 is the number of seconds before a Watch or Close player acts, which is why tests with
// those actions run 6 seconds after Show.
AdUnitConfig Unit(double fill = 1, double latency = 1, AdPlayerAction action = AdPlayerAction::Stay) {
  AdUnitConfig unit;
  unit.fill = fill;
  unit.loadLatency = latency;
  unit.player = AdPlayerPolicy{action, 5};
  return unit;
}

TEST_F(AdsSandbox, FillDecidesBetweenLoadedAndNoFillAfterTheUnitsLatencyInRealTime) {
  struct Case {
    double fill;
    double latency;
    double timeScale;
    const char* outcome;
  };
  for (const Case& c : {Case{1, 1.5, 1, "loaded"}, Case{0, 0.75, 1, "failedToLoad:3"},
                        Case{1, 2, 0.0001, "loaded"}}) {  // paused: still real time
    SCOPED_TRACE(c.outcome + std::string(" scale ") + std::to_string(c.timeScale));
    journal.clear();
    Install(Network(Unit(c.fill, c.latency)));
    engine.clock().SetTimeScale(c.timeScale);
    engine.RunFrame();
    auto ad = Interstitial();
    const double asked = engine.clock().RealTime();
    ad->Load(AdRequest{});
    // Stops just short of the latency and then steps just past it. For 1.5 seconds the journal
    // must be empty at 1.45 and hold the outcome by 1.55.
    engine.RunSeconds(c.latency - 0.05);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(ad->IsLoaded());
    engine.RunSeconds(0.1);
    ASSERT_EQ(Whats(), std::vector<std::string>{c.outcome});
    // The outcome may not come early, and must come less than one frame step after it is due,
    // since time advances in whole frames. The 1e-9 absorbs rounding.
    EXPECT_GE(journal[0].time - asked, c.latency - 1e-9);
    EXPECT_LT(journal[0].time - asked, c.latency + engine.settings().frameStep + 1e-9);
    EXPECT_EQ(ad->IsLoaded(), c.fill == 1);
  }
}

TEST_F(AdsSandbox, WithoutANetworkEveryLoadFailsWithANetworkErrorUntilTheNetworkComesBack) {
  auto& device = engine.services().Emplace<DeviceInfo>();
  device.SetReachability(NetworkReachability::NotReachable);
  // Fill is 1, so a failed load here can only come from the missing network and not from a no-fill
  // draw.
  Install(Network(Unit(1, 0.5)));
  auto ad = Interstitial();
  ad->Load(AdRequest{});
  // Stays empty if the completion never runs, so the assertion below also catches a callback that
  // got lost.
  std::optional<AdError> appOpenError;
  bool appOpenServed = false;
  sdk->LoadAppOpen("open", ScreenOrientation::Portrait, AdRequest{},
                   [&](std::unique_ptr<AppOpenAd> served, std::optional<AdError> error) {
                     appOpenServed = served != nullptr;
                     appOpenError = std::move(error);
                   });
  engine.RunSeconds(0.6);
  EXPECT_EQ(Whats(), std::vector<std::string>{"failedToLoad:2"});
  ASSERT_TRUE(appOpenError);
  EXPECT_EQ(appOpenError->code, AdsSdkSandbox::kErrorNetwork);
  EXPECT_FALSE(appOpenServed);

  device.SetReachability(NetworkReachability::ViaCarrier);
  // The same object is loaded again: a failed load does not use it up.
  ad->Load(AdRequest{});
  engine.RunSeconds(0.6);
  EXPECT_TRUE(ad->IsLoaded());
}

// Whole runs, each a process of its own.
TEST(AdsSandboxRuns, AFillRateIsDrawnFromTheWorldsSeedSoTwoRunsAgree) {
  // Each run builds its own engine and sandbox, so nothing but the seed can make two runs differ.
  auto run = [](std::uint64_t seed) {
    Engine e;
    AdsNetworkConfig config = Network(Unit(0.5, 0.1));
    config.seed = seed;
    auto& sandbox = AdsSdkSandbox::Install(e, config);
    std::string outcomes;
    // Keeps the ads alive until the run ends, because an ad whose owner lets go no longer calls
    // back. Declared after the string that the handlers write to, so the ads are destroyed first.
    std::vector<std::unique_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 40; ++i) {
      ads.push_back(sandbox.CreateInterstitial("inter"));
      ads.back()->OnLoaded([&] { outcomes += 'L'; });
      ads.back()->OnFailedToLoad([&](const AdError&) { outcomes += 'F'; });
      ads.back()->Load(AdRequest{});
      // Twice the load latency, so each load is decided before the next one starts and the string
      // holds one letter per ad in order.
      e.RunSeconds(0.2);
    }
    return outcomes;
  };
  const std::string first = run(7);
  EXPECT_EQ(first, run(7));
  // Both outcomes must occur. Otherwise a sandbox that always filled, or never did, would pass the
  // equality check above.
  EXPECT_NE(first.find('L'), std::string::npos);
  EXPECT_NE(first.find('F'), std::string::npos);
  EXPECT_NE(first, run(8));
}

TEST_F(AdsSandbox, LoadAndShowErrorsComeFromTheWorldAndAFailedShowIsNeverFollowedByClosed) {
  // Unit() fills every time, so the failure below comes from the scripted error and not from the
  // fill rate.
  AdUnitConfig broken = Unit();
  broken.loadError = ScriptedAdError{AdError{2, "Network error"}, 1};
  AdUnitConfig unshowable = Unit();
  unshowable.showError = ScriptedAdError{AdError{9, "Activity gone"}, 1};
  AdsNetworkConfig config;
  // The two units fail at different stages: one never loads, the other loads and then refuses to
  // show.
  config.units = {{"broken", broken}, {"unshowable", unshowable}};
  Install(config);
  engine.RunFrame();

  auto a = Interstitial("broken");
  a->Load(AdRequest{});
  engine.RunSeconds(1.1);
  EXPECT_EQ(Whats(), std::vector<std::string>{"failedToLoad:2"});

  journal.clear();
  auto b = Rewarded("unshowable");
  b->Load(AdRequest{});
  engine.RunSeconds(1.1);
  ASSERT_TRUE(b->IsLoaded());
  b->Show();
  // Long enough for a stray closed or opening callback to turn up if the failed show had left
  // anything pending.
  engine.RunSeconds(30);
  // There is no blur either: a show that fails does not take the focus from the game.
  EXPECT_EQ(Whats(), (std::vector<std::string>{"loaded", "failedToShow:9"}));
  EXPECT_FALSE(sdk->OnScreen());
  EXPECT_TRUE(engine.application().IsFocused());
  EXPECT_FALSE(b->IsLoaded());  // a show attempt uses the ad up
}

TEST_F(AdsSandbox, ShowingWhatIsNotLoadedOrWhileAnotherAdIsOnScreenFailsToShow) {
  Install(Network(Unit()));
  engine.RunFrame();
  auto first = Interstitial();
  auto second = Interstitial();
  second->Show();  // not loaded
  // Lets the failure arrive before the loads start, which fixes it as the first entry.
  engine.RunFrame();
  first->Load(AdRequest{});
  second->Load(AdRequest{});
  engine.RunSeconds(1.1);
  first->Show();
  second->Show();  // the first is on screen
  engine.RunFrame();
  // Code 4 is the ad that was not loaded and code 5 the one that met another ad on screen. The
  // first ad's blur and opening come before the second one's failure.
  EXPECT_EQ(Whats(),
            (std::vector<std::string>{"failedToShow:4", "loaded", "loaded", "blur", "opening", "failedToShow:5"}));
  EXPECT_TRUE(sdk->CloseShownAd());
  engine.RunFrame();
  // One closed for two ads: it belongs to the first, as the refused show must not be followed by
  // one.
  EXPECT_EQ(Count("closed"), 1);
}

TEST_F(AdsSandbox, AShownAdStaysUntilThePlayerClosesItAndOnlyWatchingToTheEndEarnsOnce) {
  struct Case {
    bool watch;
    bool rewardedInterstitial;
  };
  for (const Case& c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.watch ? "watched " : "closed early ") +
                 (c.rewardedInterstitial ? "rewarded interstitial" : "rewarded"));
    journal.clear();
    Install(Network(Unit()));
    engine.RunFrame();
    // The base type lets both kinds of ad be held here until the end of the case. A destroyed ad
    // no longer calls back, so its closed would be missing.
    std::unique_ptr<FullScreenAd> ad;
    if (c.rewardedInterstitial) {
      sdk->LoadRewardedInterstitial("ri", AdRequest{},
                                    [&](std::unique_ptr<RewardedInterstitialAd> loaded, std::optional<AdError>) {
                                      // This kind arrives already loaded through the completion,
                                      // so handlers are attached here, before Show raises opening.
                                      AttachFullScreen(*loaded);
                                      loaded->Show([this](const AdReward& r) { Arrive("earned:" + r.type); });
                                      ad = std::move(loaded);
                                    });
    } else {
      auto rewarded = Rewarded();
      rewarded->Load(AdRequest{});
      engine.RunSeconds(1.1);
      rewarded->Show();
      ad = std::move(rewarded);
    }
    // In the rewarded interstitial branch this also covers the load, since that branch has not run
    // any frames yet.
    engine.RunSeconds(600);  // the game goes on beneath it
    ASSERT_TRUE(sdk->OnScreen());
    EXPECT_TRUE(sdk->ShowsAd());
    EXPECT_FALSE(engine.application().IsFocused());
    EXPECT_EQ(Count("closed"), 0);
    // The first touch decides the outcome. In the closed-early cases the watch call on the next
    // line still returns true, but the expected reward count stays 0.
    EXPECT_TRUE(c.watch ? sdk->WatchShownAd() : sdk->CloseShownAd());
    EXPECT_TRUE(sdk->WatchShownAd());  // a second touch in the same frame finds it closing
    engine.RunSeconds(1);
    EXPECT_FALSE(sdk->OnScreen());
    EXPECT_FALSE(sdk->ShowsAd());
    // With nothing on screen there is nothing to close, and the call says so by returning false.
    EXPECT_FALSE(sdk->CloseShownAd());
    EXPECT_EQ(Count("earned:coins"), c.watch ? 1 : 0);
    EXPECT_EQ(Count("closed"), 1);
    EXPECT_TRUE(engine.application().IsFocused());
  }
}

TEST_F(AdsSandbox, ThePlayerPolicyOfTheWorldWatchesOrClosesAfterItsSeconds) {
  AdUnitConfig watcher = Unit(1, 1, AdPlayerAction::Watch);
  watcher.player.seconds = 30;
  AdUnitConfig quitter = Unit(1, 1, AdPlayerAction::Close);
  quitter.player.seconds = 3;
  AdsNetworkConfig config;
  config.units = {{"watch", watcher}, {"quit", quitter}};
  Install(config);
  engine.RunFrame();
  for (const char* unit : {"watch", "quit"}) {
    SCOPED_TRACE(unit);
    journal.clear();
    auto ad = Rewarded(unit);
    ad->Load(AdRequest{});
    engine.RunSeconds(1.1);
    ad->Show();
    engine.RunFrame();
    const double shown = Find("opening")->time;
    // Outlasts both policies, so the 30-second watcher has closed as well as the 3-second quitter.
    engine.RunSeconds(40);
    ASSERT_NE(Find("closed"), nullptr);
    // Measured from opening, not from the Show call. The tolerance allows for closing on a frame
    // boundary.
    EXPECT_NEAR(Find("closed")->time - shown, std::string(unit) == "watch" ? 30 : 3, 0.02);
    EXPECT_EQ(Count("earned:coins"), std::string(unit) == "watch" ? 1 : 0);
  }
  // A bot's policy replaces the world's for every unit.
  journal.clear();
  // The unit's own policy would watch for 30 seconds. A closed within the 2 seconds run below,
  // with no reward, shows that the override won.
  sdk->SetPlayerPolicy(AdPlayerPolicy{AdPlayerAction::Close, 1});
  auto ad = Rewarded("watch");
  ad->Load(AdRequest{});
  engine.RunSeconds(1.1);
  ad->Show();
  engine.RunSeconds(2);
  EXPECT_EQ(Count("closed"), 1);
  EXPECT_EQ(Count("earned:coins"), 0);
}

TEST_F(AdsSandbox, FocusIsLostBeforeOpeningAndRegainedBeforeOrAfterClosedAsTheWorldSays) {
  struct Case {
    AdFocusRegain regain;
    bool marshal;  // callbacks reach the game through the main-thread queue
    bool rewardAfterClosed;
    std::vector<std::string> order;
  };
  // Three expected orders. They differ in where focus falls relative to closed, and in whether the
  // reward comes before or after closed.
  const std::vector<std::string> before{"loaded", "blur", "opening", "earned:coins", "focus", "closed"};
  const std::vector<std::string> after{"loaded", "blur", "opening", "earned:coins", "closed", "focus"};
  const std::vector<std::string> lateReward{"loaded", "blur", "opening", "focus", "closed", "earned:coins"};
  // The last case sends ad callbacks through the queue while focus is journalled directly. It
  // still expects closed before focus, so focus may only return once the queued closed has run.
  for (const Case& c :
       {Case{AdFocusRegain::BeforeClosed, false, false, before}, Case{AdFocusRegain::AfterClosed, false, false, after},
        Case{AdFocusRegain::BeforeClosed, false, true, lateReward},
        Case{AdFocusRegain::AfterClosed, true, false, after}}) {
    SCOPED_TRACE(std::string(c.regain == AdFocusRegain::BeforeClosed ? "before" : "after") +
                 (c.marshal ? " marshalled" : "") + (c.rewardAfterClosed ? " reward after closed" : ""));
    journal.clear();
    // Assigned in every case, so a direct case never inherits the queue of a marshalled one.
    queue = c.marshal ? &engine.services().GetOrCreate<MainThreadQueue>() : nullptr;
    AdUnitConfig unit = Unit(1, 1, AdPlayerAction::Watch);
    unit.rewardAfterClosed = c.rewardAfterClosed;
    Install(Network(unit, c.regain));
    engine.RunFrame();
    auto ad = Rewarded();
    ad->Load(AdRequest{});
    engine.RunSeconds(1.1);
    ad->Show();
    engine.RunSeconds(6);
    EXPECT_EQ(Whats(), c.order);
  }
}

TEST_F(AdsSandbox, AUnitThatDuplicatesItsCallbacksRaisesEachFullScreenCallbackTwice) {
  AdsNetworkConfig network;
  std::string error;
  ASSERT_TRUE(ReadAdsNetwork(nlohmann::json::parse(R"({"default": {"loadLatency": 1, "duplicateCallbacks": true,
      "player": {"action": "watch", "seconds": 1}}, "units": {"single": {"duplicateCallbacks": false}}})"),
                             network, error))
      << error;
  // The default turns duplicates on and this unit turns them off again, which shows that a unit's
  // own false beats the default.
  EXPECT_FALSE(network.Unit("single").duplicateCallbacks);
  network.defaultUnit.rewardAfterClosed = true;
  Install(network);
  engine.RunFrame();
  auto ad = Rewarded();
  ad->Load(AdRequest{});
  engine.RunSeconds(1.1);
  ad->Show();
  engine.RunSeconds(3);
  // Ad callbacks double, loaded included, while blur and focus come once each because they are
  // engine events. Both rewards follow both closed entries, as the late reward was set above.
  EXPECT_EQ(Whats(), (std::vector<std::string>{"loaded", "loaded", "blur", "opening", "opening", "focus", "closed",
                                               "closed", "earned:coins", "earned:coins"}));
}

TEST_F(AdsSandbox, AUnitCanRewardBeforeOpeningOrCloseWithoutOpeningAsTheWorldSays) {
  struct Case {
    const char* name;
    const char* world;  // the "single" unit is shown
    std::vector<std::string> order;
  };
  // Whatever the ad callbacks do, blur comes first after loaded, and focus comes back before
  // closed. In the second case the player closes early and the reward still counts, because it was
  // raised before opening.
  const Case cases[] = {
      {"earned before opening, under default",
       R"({"default": {"rewardBeforeOpening": true}})",
       {"loaded", "blur", "earned:coins", "opening", "focus", "closed"}},
      {"earned before opening, then closed early",
       R"({"units": {"single": {"rewardBeforeOpening": true, "player": {"action": "close", "seconds": 1}}}})",
       {"loaded", "blur", "earned:coins", "opening", "focus", "closed"}},
      {"closed without opening, per unit",
       R"({"units": {"single": {"closedWithoutOpening": true}}})",
       {"loaded", "blur", "earned:coins", "focus", "closed"}},
      {"a unit turns off what default says",
       R"({"default": {"rewardBeforeOpening": true, "closedWithoutOpening": true},
           "units": {"single": {"rewardBeforeOpening": false, "closedWithoutOpening": false}}})",
       {"loaded", "blur", "opening", "earned:coins", "focus", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    nlohmann::json world = nlohmann::json::parse(c.world);
    // Indexing creates the default object where the case has none. A fixed latency of one second
    // makes the 1.1-second wait below fit all the cases.
    world["default"]["loadLatency"] = 1;
    // Adds a watching player only where the default names none. A player given on the unit itself,
    // as in the second case, still takes precedence.
    if (!world["default"].contains("player")) world["default"]["player"] = {{"action", "watch"}, {"seconds", 1}};
    AdsNetworkConfig network;
    std::string error;
    ASSERT_TRUE(ReadAdsNetwork(world, network, error)) << error;
    Install(network);
    engine.RunFrame();
    auto ad = Rewarded("single");
    ad->Load(AdRequest{});
    engine.RunSeconds(1.1);
    ad->Show();
    engine.RunSeconds(3);
    EXPECT_EQ(Whats(), c.order);
  }
}

TEST_F(AdsSandbox, AScenarioCanFailTheNextLoadOrShowOnceAndTheSandboxRecordsWhatItDid) {
  Install(Network(Unit(1, 0.5, AdPlayerAction::Close)));
  engine.RunFrame();
  auto ad = Interstitial();
  // Applies to one load only: the same object's second load below succeeds.
  sdk->FailNextLoad();
  ad->Load(AdRequest{});
  engine.RunSeconds(0.6);
  ad->Load(AdRequest{});
  engine.RunSeconds(0.6);
  sdk->FailNextShow();
  ad->Show();
  engine.RunFrame();
  // The failed show used the ad up, so it has to be loaded again before the next Show.
  ad->Load(AdRequest{});
  engine.RunSeconds(0.6);
  ad->Show();
  engine.RunSeconds(6);
  EXPECT_EQ(Whats(), (std::vector<std::string>{"failedToLoad:0", "loaded", "failedToShow:0", "loaded", "blur",
                                               "opening", "focus", "closed"}));
  std::vector<std::string> records;
  // Leaves out the trailing space for records that carry no unit id.
  for (const AdsSdkRecord& r : sdk->Records()) records.push_back(r.what + (r.unitId.empty() ? "" : " " + r.unitId));
  // Both the calls made on an ad and the callbacks raised for it are recorded, in order. Focus
  // changes are not, so this list has no blur or focus where the journal has.
  EXPECT_EQ(records, (std::vector<std::string>{"load inter", "failedToLoad inter", "load inter", "loaded inter",
                                               "show inter", "failedToShow inter", "load inter", "loaded inter",
                                               "show inter", "opening inter", "closed inter"}));
}

TEST_F(AdsSandbox, ADestroyedObjectNeverCallsBackAndAClosedScreenStillGivesTheFocusBack) {
  Install(Network(Unit()));
  engine.RunFrame();
  auto loading = Interstitial();
  loading->Load(AdRequest{});
  // Destroyed while its load is pending. The other ad below has its pointer reset instead, and
  // both ways must silence the callback.
  loading->Destroy();
  auto dropped = Interstitial();
  dropped->Load(AdRequest{});
  dropped.reset();  // the owner lets go
  auto shown = Rewarded();
  shown->Load(AdRequest{});
  engine.RunSeconds(1.1);
  // Three loads were started and all were due by now, so the single entry belongs to the ad that
  // was kept.
  EXPECT_EQ(Whats(), std::vector<std::string>{"loaded"});
  EXPECT_FALSE(loading->IsLoaded());

  shown->Show();
  engine.RunFrame();
  // Destroying the object does not take the ad off the screen: the player can still finish it. Its
  // reward and closed callbacks are lost, but the focus must come back or the game would stay
  // blurred.
  shown->Destroy();
  EXPECT_TRUE(sdk->WatchShownAd());
  engine.RunSeconds(1);
  EXPECT_EQ(Whats(), (std::vector<std::string>{"loaded", "blur", "opening", "focus"}));
  // Show and Load on destroyed objects must do nothing, not even report a failure, so the journal
  // stays at the four entries above.
  shown->Show();
  loading->Load(AdRequest{});
  engine.RunSeconds(2);
  EXPECT_EQ(journal.size(), 4u);
}

TEST_F(AdsSandbox, ACallerThatShowsAgainOnEveryCloseStillLetsEachFrameEnd) {
  // Zero latency and a player who closes at once make load, show and close an endless chain. If
  // every step ran as soon as it was due, a single frame would never end.
  AdUnitConfig instant = Unit(1, 0, AdPlayerAction::Close);
  instant.player.seconds = 0;
  Install(Network(instant));
  engine.RunFrame();
  // Created directly because this test needs handlers of its own that call back into the ad.
  auto ad = sdk->CreateInterstitial("inter");
  int closes = 0;
  ad->OnLoaded([&] { ad->Show(); });
  ad->OnClosed([&] {
    ++closes;
    ad->Load(AdRequest{});
  });
  ad->Load(AdRequest{});
  engine.RunFrames(40);
  // The chain has to keep moving, yet take more than one frame per round: between 6 and 39 closes
  // in 40 frames.
  EXPECT_GT(closes, 5);
  EXPECT_LT(closes, 40);
}

TEST_F(AdsSandbox, LoadsBeforeInitializationAreServedAndStartUpReportsEachAdapter) {
  AdsNetworkConfig config = Network(Unit(1, 0.5));
  config.initLatency = 2;
  config.adapters = {{"SandboxAdapter", {true, "Ready", 0.1}}, {"SlowAdapter", {false, "Timeout", 30}}};
  Install(config);
  AdsRequestConfiguration rc;
  rc.testDeviceIds = {"SIMULATOR", "device-1"};
  sdk->SetRequestConfiguration(rc);
  auto ad = Interstitial();
  // Due after 0.5 seconds, while initialization takes 2. So loaded is expected before initialized,
  // and an early load need not wait for start-up.
  ad->Load(AdRequest{});  // before Initialize
  AdsInitStatus status;
  sdk->Initialize([&](const AdsInitStatus& s) {
    status = s;
    Arrive("initialized");
  });
  engine.RunSeconds(3);
  EXPECT_EQ(Whats(), (std::vector<std::string>{"loaded", "initialized"}));
  EXPECT_TRUE(sdk->Initialized());
  ASSERT_EQ(status.adapters.size(), 2u);
  EXPECT_TRUE(status.adapters.at("SandboxAdapter").ready);
  // An adapter that is not ready is still listed, and does not keep initialization from
  // completing.
  EXPECT_FALSE(status.adapters.at("SlowAdapter").ready);
  EXPECT_EQ(sdk->RequestConfiguration().testDeviceIds, rc.testDeviceIds);
  // A field the caller left alone keeps its default when the configuration is read back.
  EXPECT_EQ(sdk->RequestConfiguration().childDirectedTreatment, ChildDirectedTreatment::Unspecified);
}

TEST_F(AdsSandbox, PaidImpressionsCarryTheUnitsValuesInTurnAndTheAdapterOfTheObjectThatRaisedThem) {
  AdUnitConfig a = Unit();
  a.paid = {AdValue{4000, "USD", AdValuePrecision::Precise}, AdValue{25000, "EUR", AdValuePrecision::Estimated}};
  a.adapterClassName = "AdapterA";
  AdUnitConfig b = Unit();
  b.adapterClassName = "AdapterB";  // pays nothing
  AdsNetworkConfig config;
  config.units = {{"a", a}, {"b", b}};
  Install(config);
  engine.RunFrame();
  // Each pass makes a new ad object, so the position in the paid list has to belong to the unit.
  // Unit a pays 4000, then 25000, then wraps round to 4000, and showing b in between does not
  // disturb it.
  for (const char* unit : {"a", "b", "a", "a"}) {
    auto ad = Interstitial(unit);
    ad->Load(AdRequest{});
    engine.RunSeconds(1.1);
    EXPECT_EQ(ad->ResponseInfo().adapterClassName, unit == std::string("a") ? "AdapterA" : "AdapterB");
    ad->Show();
    engine.RunFrame();
    // The default player stays, so without this the next ad in the loop would fail to show because
    // one is still on screen.
    sdk->CloseShownAd();
    engine.RunFrame();
  }
  std::vector<std::string> paid;
  for (const auto& w : Whats())
    if (w.rfind("paid:", 0) == 0) paid.push_back(w);
  EXPECT_EQ(paid, (std::vector<std::string>{"paid:4000 USD Precise AdapterA", "paid:25000 EUR Estimated AdapterA",
                                            "paid:4000 USD Precise AdapterA"}));
}

// Runs under ThreadSanitizer: the sandbox's thread raises while the main thread runs frames.
TEST(AdsSandboxRuns, CallbacksOnTheSandboxThreadReachTheGameThroughTheQueueOnTheSameFrameEveryRun) {
  auto run = [](bool queueFirst) {
    Engine e;
    // Decides whether the queue exists before the sandbox is installed. The frame numbers may
    // depend on that order, so the two variants are each compared only with themselves.
    if (queueFirst) e.services().GetOrCreate<MainThreadQueue>();
    AdUnitConfig unit = Unit(1, 0.5, AdPlayerAction::Watch);
    unit.callbackThread = AdCallbackThread::Sandbox;
    unit.player.seconds = 2;
    unit.paid = {AdValue{1000, "USD", AdValuePrecision::Precise}};
    auto& sandbox = AdsSdkSandbox::Install(e, Network(unit, AdFocusRegain::AfterClosed));
    auto& mainQueue = e.services().GetOrCreate<MainThreadQueue>();
    const std::thread::id main = std::this_thread::get_id();
    struct Seen {
      std::string what;
      std::uint64_t frame;
      bool offMain;
    };
    std::vector<Seen> seen;  // main thread only
    auto note = [&](std::string what) {
      // Has to be checked here, on the raising thread, since the queued lambda runs on the main
      // thread.
      const bool offMain = std::this_thread::get_id() != main;
      mainQueue.Enqueue([&seen, &e, what = std::move(what), offMain] {
        // The frame count is read when the queue is drained, so it is the frame on which the game
        // sees the callback.
        seen.push_back({what, e.clock().FrameCount(), offMain});
      });
    };
    auto ad = sandbox.CreateRewarded("rewarded");
    ad->OnLoaded([&] { note("loaded"); });
    ad->OnOpening([&] { note("opening"); });
    ad->OnPaid([&](const PaidImpression&) { note("paid"); });
    ad->OnEarnedReward([&](const AdReward&) { note("earned"); });
    ad->OnClosed([&] { note("closed"); });
    int showsAsked = 0;
    for (int frame = 0; frame < 400; ++frame) {
      mainQueue.Enqueue([] {});  // the game's own main-thread work meanwhile
      e.RunFrame();
      if (frame == 0) ad->Load(AdRequest{});
      // The counter only moves once the ad is loaded, so Show is called exactly once, on the first
      // frame that finds it ready.
      if (ad->IsLoaded() && showsAsked++ == 0) ad->Show();
    }
    std::string out;
    for (const Seen& s : seen) {
      EXPECT_TRUE(s.offMain) << s.what;
      // Builds a text such as "loaded@N opening@M ", so comparing two runs checks both the order
      // and the frame numbers.
      out += s.what + "@" + std::to_string(s.frame) + " ";
    }
    EXPECT_TRUE(e.application().IsFocused());
    sandbox.Settle();
    return out;
  };
  const std::string first = run(false);
  EXPECT_EQ(first.rfind("loaded@", 0), 0u) << first;
  // Makes sure the run got as far as closing. Runs that all stopped early would also be equal to
  // each other.
  EXPECT_NE(first.find("closed@"), std::string::npos) << first;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run(false), first);
  const std::string queueFirst = run(true);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run(true), queueFirst);
}

TEST_F(AdsSandbox, TheSandboxThreadHonoursDestroyAndTheRewardedInterstitialLoadCompletion) {
  queue = &engine.services().GetOrCreate<MainThreadQueue>();
  AdUnitConfig unit = Unit(1, 0.5);
  unit.callbackThread = AdCallbackThread::Sandbox;
  AdUnitConfig empty = unit;
  // Never fills, so the second completion below gets an error and no ad.
  empty.fill = 0;
  AdsNetworkConfig config = Network(unit);
  config.units = {{"empty", empty}};
  Install(config);
  engine.RunFrame();
  auto silent = Interstitial();
  silent->Load(AdRequest{});
  std::unique_ptr<RewardedInterstitialAd> got;
  for (const char* id : {"ri", "empty"}) {
    sdk->LoadRewardedInterstitial(
        id, AdRequest{}, [this, &got, id](std::unique_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) {
          // Off the main thread: hand the ad over, touch nothing here.
          auto box = std::make_shared<std::unique_ptr<RewardedInterstitialAd>>(std::move(ad));
          // The box is a shared pointer because a lambda that holds a unique pointer cannot be
          // copied. Moving the ad out is left to the main thread.
          queue->Enqueue([this, &got, box, error, id] {
            journal.push_back({std::string(id) + (error ? ":error" : ":ad"), 0, std::this_thread::get_id()});
            // A failed load brings an empty pointer. Skipping it keeps the ad from the first
            // request from being overwritten.
            if (*box) got = std::move(*box);
          });
        });
  }
  // Destroyed after its load was decided but before the thread raised it.
  while (sdk->Records().back().what != "loaded" && sdk->Records().back().what != "failedToLoad") engine.RunFrame();
  silent->Destroy();
  engine.RunSeconds(1);
  // A loaded entry here would have come from the destroyed interstitial. Times are not checked,
  // which is why these entries carry 0.
  EXPECT_EQ(Whats(), (std::vector<std::string>{"ri:ad", "empty:error"}));
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->IsLoaded());
  EXPECT_EQ(got->ResponseInfo().adapterClassName, "SandboxAdapter");
}

TEST_F(AdsSandbox, TheWorldsAdsMemberIsReadWithDefaultsAndABadMemberChangesNothing) {
  const auto doc = nlohmann::json::parse(R"({
    "seed": 9, "initLatency": 0.25, "callbackThread": "sandbox", "focusRegain": "afterClosed",
    "adapters": { "A": { "ready": false } },
    "player": { "action": "close", "seconds": 2 },
    "default": { "fill": 0.5, "loadLatency": 3 },
    "units": { "u1": { "paid": { "valueMicros": 4000 }, "callbackThread": "main", "showError": { "code": 7 } },
               "u2": { "player": { "action": "watch" }, "fill": true, "loadLatency": 0 } } })");
  AdsNetworkConfig config;
  std::string error;
  ASSERT_TRUE(ReadAdsNetwork(doc, config, error)) << error;
  EXPECT_EQ(config.seed, 9u);
  EXPECT_EQ(config.focusRegain, AdFocusRegain::AfterClosed);
  EXPECT_FALSE(config.adapters.at("A").ready);
  const AdUnitConfig& u1 = config.Unit("u1");
  // The unit does not name fill or latency, so both come from the default member: 0.5 and 3.
  EXPECT_EQ(u1.fill, 0.5);
  EXPECT_EQ(u1.loadLatency, 3);
  // The most specific setting wins: the unit says main although the top level says sandbox.
  EXPECT_EQ(u1.callbackThread, AdCallbackThread::Main);
  // The document gives paid as a single object, not an array. It reads as a list of one, with
  // currency and precision filled in.
  ASSERT_EQ(u1.paid.size(), 1u);
  EXPECT_EQ(u1.paid[0].currencyCode, "USD");
  EXPECT_EQ(u1.paid[0].precision, AdValuePrecision::Precise);
  ASSERT_TRUE(u1.showError);
  EXPECT_EQ(u1.showError->error.code, 7);
  EXPECT_EQ(u1.player.action, AdPlayerAction::Close);
  const AdUnitConfig& u2 = config.Unit("u2");
  // A boolean is accepted for fill, and true reads as 1.
  EXPECT_EQ(u2.fill, 1);
  EXPECT_EQ(u2.callbackThread, AdCallbackThread::Sandbox);
  EXPECT_EQ(u2.player.action, AdPlayerAction::Watch);
  // The player is merged field by field: the unit changes only the action and keeps the 2 seconds
  // from the top level.
  EXPECT_EQ(u2.player.seconds, 2);
  EXPECT_EQ(config.Unit("unlisted").loadLatency, 3);

  // A document to refuse, and the path of the member that the error must name.
  struct Bad {
    const char* doc;
    const char* member;
  };
  for (const Bad& b :
       {Bad{R"({"units": {"u": {"fill": 1.5}}})", "ads.units.u.fill"},
        Bad{R"({"units": {"u": {"fil": 1}}})", "ads.units.u.fil"},
        Bad{R"({"callbackThread": "worker"})", "ads.callbackThread"},
        Bad{R"({"default": {"loadLatency": -1}})", "ads.default.loadLatency"},
        Bad{R"({"units": {"u": {"paid": [{"valueMicros": 1.5}]}}})", "ads.units.u.paid[0].valueMicros"},
        Bad{R"({"units": {"u": {"paid": {"valueMicros": 5, "precision": "Exact"}}}})", "ads.units.u.paid.precision"},
        Bad{R"({"player": {"action": "skip"}})", "ads.player.action"}, Bad{R"([1, 2])", "ads"}}) {
    SCOPED_TRACE(b.doc);
    // Starts from the good config, so the checks below can tell whether a refused document changed
    // part of it.
    AdsNetworkConfig kept = config;
    error.clear();
    EXPECT_FALSE(ReadAdsNetwork(nlohmann::json::parse(b.doc), kept, error));
    // The path must open the message and be followed by a colon, so an error that names "fill"
    // cannot pass for the misspelled "fil".
    EXPECT_EQ(error.rfind(std::string(b.member) + ":", 0), 0u) << error;
    EXPECT_EQ(kept.seed, 9u);
    EXPECT_EQ(kept.Unit("u1").paid.size(), 1u);
  }
}

TEST_F(AdsSandbox, InstallingAWorldPutsItsAdNetworkInTheRegistryAndABadAdsMemberFallsBackToTheDefaults) {
  testing_support::LogCapture capture(engine.log(), testing_support::LogCapture::Keep::Errors);
  auto& errors = capture.lines;
  World world;
  std::string error;
  ASSERT_TRUE(ReadWorld(DefaultWorldText(), world, error)) << error;
  world.ads = nlohmann::json::parse(R"({"units": {"inter": {"fill": 0, "loadLatency": 0.5}}})");
  InstallWorld(engine, world);
  // InstallWorld created this sandbox, so the fixture's pointer is set by hand before its ad
  // helpers are used.
  sdk = AdsSdkSandbox::Of(engine);
  ASSERT_NE(sdk, nullptr);
  EXPECT_EQ(sdk, engine.services().Find<AdsSdk>());
  engine.RunFrame();
  auto ad = Interstitial();
  ad->Load(AdRequest{});
  engine.RunSeconds(0.6);
  EXPECT_EQ(Whats(), std::vector<std::string>{"failedToLoad:3"});
  EXPECT_TRUE(errors.empty());

  world.ads = nlohmann::json::parse(R"({"units": {"inter": {"fill": "often"}}})");
  InstallWorld(engine, world);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("world: ads.units.inter.fill:", 0), 0u) << errors[0];
  // Looked up again after the second install. The fill is the default 1 and not the 0 of the first
  // world, so a bad member does not leave the earlier settings in place.
  EXPECT_EQ(AdsSdkSandbox::Of(engine)->Config().Unit("inter").fill, 1);
}

}  // namespace
TEST(AdsSandboxLookup, FindsTheSandboxOnlyWhileItIsTheEnginesSdk) {
  Engine engine;
  EXPECT_EQ(AdsSdkSandbox::Of(engine), nullptr);
  AdsSdkSandbox& sandbox = AdsSdkSandbox::Install(engine);
  EXPECT_EQ(AdsSdkSandbox::Of(engine), &sandbox);
  (void)testing_support::ScriptedAdsSdk::Install(engine);  // another SDK in its place
  // Lookup returns null both when no SDK is registered and when the registered one is of another
  // type, so callers must check the result.
  EXPECT_EQ(AdsSdkSandbox::Of(engine), nullptr);
  AdsSdkSandbox& again = AdsSdkSandbox::Install(engine);
  EXPECT_EQ(AdsSdkSandbox::Of(engine), &again);
}

}  // namespace zorv

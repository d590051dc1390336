// The controller's start-up on the sandbox ad network: the connectivity verdict, the remote
// fetch and its outcomes, one SDK start per run, the first loads and the device-settings report
// in real time, the pending-load list and the low-memory warning. The simulated clock is
// driven by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ads/ad_controller.h"
#include "ads/remote_switches.h"
#include "engine_fixture.h"
#include "platform/engine/game_object.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/device_info.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/remote_config.h"
#include "platform/world/screen.h"

namespace zorv {
namespace {

// Checks how the controller gets from its first frame to loaded ads, reading the sandbox's timed
// records, the log and a count of the requests to move to the next scene. A test first sets
// connectivity and any remote configuration, then creates the controller and runs the engine,
// which carries it through the optional fetch, the SDK start, the delayed first loads and the
// device report. The order matters because start-up acts on what it finds in those first frames.
// Tests that walk through several cases build a new Engine for each, as some steps happen once per
// run. The AdConstants flags and listener lists are static rather than held by the controller.
constexpr const char* kStaticUnit = "static-unit";
constexpr const char* kInterstitialUnit = "interstitial-unit";

class AdStartupTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    device = &engine.services().Emplace<DeviceInfo>();
    engines = &engine.services().Emplace<EngineAnalyticsService>();
    AdsNetworkConfig network;
    // The SDK start takes 0.5 s and a load 0.1 s, so the later waits are measured from the
    // recorded SDK start, not from the first frame.
    network.initLatency = 0.5;
    network.defaultUnit.loadLatency = 0.1;
    sdk = &AdsSdkSandbox::Install(engine, network);
    // The listener the first scene carries: counts how often the game is asked to move on.
    GameObject& listener = engine.CreateObject("listener");
    // A subscription needs an owning component; this empty one exists only to be that owner.
    struct Counter : Component {};
    auto& owner = listener.AddComponent<Counter>();
    AdListeners::loadNextScene.Subscribe(owner, [this] { ++nextScene; });
  }

  // Creating the controller does not yet run its start-up, which begins with the engine's next
  // frames. Fields such as useRemoteConfig can therefore still be set on the returned object, but
  // only before the engine runs.
  AdController& MakeController() {
    GameObject& root = engine.CreateObject("AdController");
    ad = &root.AddComponent<AdController>();
    ad->ANDROID_Static = kStaticUnit;
    ad->ANDROID_Interstitial = kInterstitialUnit;
    ad->fbhandler = root.AddComponent<ZorvAnalysisManager>().HandleAs<ZorvAnalysisManager>();
    return *ad;
  }
  RemoteConfig& Remote(RemoteFetchOutcome outcome) {
    auto& remote = engine.services().Emplace<RemoteConfig>(engine.clock(), engine.log());
    RemoteConfigScript script;
    script.outcome = outcome;
    script.latency = 0.5;
    // Activation takes longer than the fetch, leaving a gap in which values have arrived but are
    // not active. One test stops at 0.7 s to look into that gap.
    script.activationLatency = 1.0;
    remote.SetScript(script);
    return remote;
  }
  // Without a unit the count covers all units, which suits records such as the SDK start that
  // concern no single one.
  [[nodiscard]] int Count(const std::string& what, const std::string& unit = {}) const {
    return static_cast<int>(std::count_if(sdk->Records().begin(), sdk->Records().end(), [&](const AdsSdkRecord& r) {
      return r.what == what && (unit.empty() || r.unitId == unit);
    }));
  }
  // Gives the time of the first match, or -1 when there is none; check for that before subtracting
  // two times, or a missing record looks like a real delay.
  [[nodiscard]] double TimeOf(const std::string& what, const std::string& unit = {}) const {
    for (const auto& r : sdk->Records())
      if (r.what == what && (unit.empty() || r.unitId == unit)) return r.time;
    return -1;
  }
  [[nodiscard]] int DeviceSettingsEvents() const {
    return static_cast<int>(std::count_if(engines->Sent().begin(), engines->Sent().end(),
                                          [](const auto& e) { return e.name == "Device_Settings"; }));
  }

  DeviceInfo* device = nullptr;
  EngineAnalyticsService* engines = nullptr;
  AdsSdkSandbox* sdk = nullptr;
  AdController* ad = nullptr;
  int nextScene = 0;
};

TEST_F(AdStartupTest, ColdStartWithoutInternetAllowsAdsAtOnceAndMovesOnOnce) {
  MakeController();
  EXPECT_FALSE(Screen::KeptAwake());
  engine.RunFrames(2);  // no page to reach: the check answers at once

  EXPECT_TRUE(Screen::KeptAwake()) << "the start-up keeps the screen from sleeping";
  EXPECT_TRUE(Logged("------No Internet Available------"));
  EXPECT_TRUE(Logged("------ ADS INITIALIZING FAILED -------"));
  // Ads are allowed even though the SDK did not start: being offline at launch must not leave the
  // gate closed for the rest of the run.
  EXPECT_TRUE(ad->canShowAds);
  EXPECT_TRUE(ad->isFirstAdsFlowdone);
  EXPECT_EQ(nextScene, 1);
  EXPECT_EQ(Count("initialize"), 0) << "the SDK start is skipped";
  EXPECT_NE(MainThreadDispatcher::Find(engine), nullptr) << "the reward decision's queue exists from here on";

  ad->LowDeviceCheck();  // without remote configuration: nothing
  // Twelve seconds outlast the delays of 2, 4 and 10 s used when online, so a late load or a
  // second move to the next scene would show up.
  engine.RunSeconds(12);
  EXPECT_EQ(nextScene, 1);
  EXPECT_EQ(Count("load"), 0) << "offline requests refuse themselves";
}

TEST_F(AdStartupTest, FirstLoadsComeTwoAndFourRealSecondsAfterTheSdkStartAndTheReportAfterTen) {
  // Set before the controller exists, so that start-up takes the online path from its first check.
  AdConstants::isInternetAvaialble = true;
  MakeController();
  engine.RunFrames(2);
  // Slowed and paused only after start-up has begun, so that its remaining waits are the ones put
  // to the test.
  engine.clock().SetTimeScale(0.0001);  // the HUD's pause
  engine.SetPaused(true);
  // One second covers the 0.5 s SDK start and ends well before the 2 s that loading waits after
  // it.
  engine.RunSeconds(1);
  ASSERT_TRUE(Logged("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
  const double started = TimeOf("initialized");
  ASSERT_GE(started, 0);
  EXPECT_FALSE(ad->canShowAds) << "loading opens 2 s after the SDK start";

  // Now about 6.5 s in, roughly 6 s after the SDK start: both first loads are past, while the
  // device report is not yet due.
  engine.RunSeconds(5.5);
  EXPECT_TRUE(ad->canShowAds);
  EXPECT_NEAR(TimeOf("load", kInterstitialUnit) - started, 2.0, 0.05);
  EXPECT_NEAR(TimeOf("load", kStaticUnit) - started, 4.0, 0.05);
  EXPECT_EQ(DeviceSettingsEvents(), 0);

  // Brings the run to about 10.5 s, which takes it past the report's ten-second wait.
  engine.RunSeconds(4);
  EXPECT_EQ(DeviceSettingsEvents(), 1) << "10 s of real time, paused or not";
  EXPECT_EQ(nextScene, 1);
  EXPECT_EQ(Count("initialize"), 1);
}

TEST(AdStartupRuns, ALowEndOrLimitedDeviceLoadsNothingAndKeepsAdsClosed) {
  for (bool lowEnd : {true, false}) {
    SCOPED_TRACE(lowEnd ? "low-end" : "ad-limited");
    Engine fresh;  // a new process
    AdsSdkSandbox& network = AdsSdkSandbox::Install(fresh, AdsNetworkConfig{});
    fresh.services().Emplace<DeviceInfo>();
    AdConstants::isInternetAvaialble = true;
    AdConstants::isLowEndDevice = lowEnd;
    // Exactly one of the two flags is true in each round, which shows that either is enough by
    // itself to stop the loads.
    AdConstants::limitAds = !lowEnd;
    auto& c = fresh.CreateObject("AdController").AddComponent<AdController>();
    c.ANDROID_Static = kStaticUnit;
    c.ANDROID_Interstitial = kInterstitialUnit;
    // Long enough for the 2 s and 4 s first loads to have happened on an ordinary device, so
    // finding none means they were withheld, not merely late.
    fresh.RunSeconds(12);
    EXPECT_EQ(std::count_if(network.Records().begin(), network.Records().end(),
                            [](const AdsSdkRecord& r) { return r.what == "load"; }),
              0);
    EXPECT_FALSE(c.canShowAds);
    EXPECT_FALSE(c.isFirstAdsFlowdone);
  }
}

TEST_F(AdStartupTest, ParkedInterstitialsLoadWhenTheRewardedLoadEndsAndParkedRewardedAreDropped) {
  AdConstants::isInternetAvaialble = true;
  MakeController();
  engine.RunSeconds(8);  // start-up loads done
  // The admission checks below are meant for the time after start-up, so its end is set by hand.
  ad->isFirstAdsFlowdone = true;
  // Start-up has already loaded this unit, so the check below compares against this baseline
  // instead of a fixed number.
  const int staticLoads = Count("load", kStaticUnit);

  // No rewarded load is really running; the flag alone makes the controller park the request.
  // Nothing will therefore end that load, and the test must call LoadParkedInterstitialFamily
  // itself.
  ad->isRewardedAdBeingRequested = true;
  EXPECT_FALSE(ad->AdmitInterstitialFamily(AdType::STATIC));
  EXPECT_FALSE(ad->AdmitInterstitialFamily(AdType::STATIC));
  EXPECT_EQ(ad->methodstobeloaded, std::vector<AdType>{AdType::STATIC}) << "each format at most once";
  // Must be lowered before the parked requests are retried, or they would be parked again, as the
  // next step shows on purpose.
  ad->isRewardedAdBeingRequested = false;
  ad->LoadParkedInterstitialFamily();
  engine.RunFrames(2);
  EXPECT_TRUE(ad->methodstobeloaded.empty());
  EXPECT_EQ(Count("load", kStaticUnit), staticLoads + 1);

  engine.RunSeconds(1);  // that load has come

  // A parked entry is off the list before its request: one that parks itself again stays once.
  ad->methodstobeloaded = {AdType::STATIC, AdType::INTERSTITIAL};
  // The other rewarded format blocks just as well. Both entries are retried, refused and parked
  // again, so the list ends as it began, in the same order and without duplicates.
  ad->isRewardedInterstitialAdBeingRequested = true;
  ad->LoadParkedInterstitialFamily();
  EXPECT_EQ(ad->methodstobeloaded, (std::vector<AdType>{AdType::STATIC, AdType::INTERSTITIAL}));
  ad->isRewardedInterstitialAdBeingRequested = false;

  ad->isInterstitialAdBeingRequested = true;
  EXPECT_FALSE(ad->AdmitRewardedFamily(AdType::REWARDED));
  // Overwrites whatever the refusal above left in the list, so that both rewarded formats are
  // there to be dropped.
  ad->methodstobeloaded = {AdType::REWARDED, AdType::REWARDED_INTERSTITIAL};
  ad->DropParkedRewardedFamily();
  EXPECT_TRUE(ad->methodstobeloaded.empty());
  ad->isInterstitialAdBeingRequested = false;
  EXPECT_TRUE(ad->AdmitRewardedFamily(AdType::REWARDED));
}

TEST(AdStartupRuns, EveryFetchOutcomeEndsInOneSdkStartAndMovesOnOnce) {
  struct Case {
    const char* name;
    RemoteFetchOutcome outcome;
    // A fragment to look for in the log rather than a whole line, since some messages go on with
    // changing text; an empty one skips the check.
    const char* line;
  };
  const Case cases[] = {
      {"success", RemoteFetchOutcome::Success, "Firebase Online Json Activated"},
      {"throttled", RemoteFetchOutcome::FailureThrottled, "Fetch throttled until "},
      {"error", RemoteFetchOutcome::FailureError, "Fetch failed for unknown reason"},
      {"other", RemoteFetchOutcome::FailureOther, "Firebase Local Json Activated"},
      {"pending", RemoteFetchOutcome::Pending, "Latest Fetch call still pending."},
      {"cancelled", RemoteFetchOutcome::Cancelled, "Fetch canceled."},
      {"faulted", RemoteFetchOutcome::Faulted, "Fetch encountered an error."},
      {"throws on start", RemoteFetchOutcome::ThrowOnStart, ""},
      {"never completes", RemoteFetchOutcome::Never, "Fetch timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    // Declared after the engine whose log it captures, and so destroyed before it.
    testing_support::LogCapture capture(fresh.log());
    const auto& lines = capture.lines;
    AdsSdkSandbox& network = AdsSdkSandbox::Install(fresh, AdsNetworkConfig{});
    fresh.services().Emplace<DeviceInfo>();
    auto& remote = fresh.services().Emplace<RemoteConfig>(fresh.clock(), fresh.log());
    RemoteConfigScript script;
    script.outcome = c.outcome;
    remote.SetScript(script);
    AdConstants::isInternetAvaialble = true;
    int moves = 0;
    struct Listener : Component {};
    auto& owner = fresh.CreateObject("listener").AddComponent<Listener>();
    // Refers to this round's counter, so a subscription must not be raised once the round is over.
    AdListeners::loadNextScene.Subscribe(owner, [&] { ++moves; });
    auto& controller = fresh.CreateObject("AdController").AddComponent<AdController>();
    controller.useRemoteConfig = true;
    // Well inside the 8 s run: a fetch that never completes is given up after 5 s, leaving 3 s for
    // the SDK start to follow.
    controller.remoteFetchTimeout = 5;
    fresh.RunSeconds(8);

    EXPECT_EQ(moves, 1);
    EXPECT_EQ(std::count_if(network.Records().begin(), network.Records().end(),
                            [](const AdsSdkRecord& r) { return r.what == "initialize"; }),
              1);
    if (*c.line != '\0') {
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.find(c.line) != std::string::npos; }));
    }
    // Repeats the fetch on the same controller, which must not ask the game to move on a second
    // time.
    controller.LowDeviceCheck();  // a second fetch from a later scene
    fresh.RunSeconds(8);
    EXPECT_EQ(moves, 1) << "the one-time steps run once per run";
  }
}

// A failure inside the fetch's completion, before it reached the SDK start, must still start
// the SDK once: otherwise the game waits on its first scene for good.
TEST_F(AdStartupTest, AFetchFailingInsideItsCompletionStillStartsTheSdkOnce) {
  AdConstants::isInternetAvaialble = true;
  Remote(RemoteFetchOutcome::Success);
  bool thrown = false;
  engine.log().AddListener([&thrown](LogLevel, std::string_view text) {
    // Throws while the completion is writing this line, which places the failure inside it. The
    // flag limits it to one throw, so later logging, including the report of this error, gets
    // through.
    if (text != "Fetch completed successfully!" || thrown) return;
    thrown = true;
    throw std::runtime_error("analytics down");
  });
  MakeController().useRemoteConfig = true;
  engine.RunSeconds(8);
  // Without this the test could pass on an ordinary fetch in which the failure did not happen.
  ASSERT_TRUE(thrown);
  EXPECT_TRUE(Logged("analytics down"));
  EXPECT_EQ(Count("initialize"), 1);
  EXPECT_EQ(nextScene, 1);
}

TEST_F(AdStartupTest, AFirstRunReadsEverySwitchOffUntilTheActivationAndTakesTheDocumentByItsKey) {
  AdConstants::isInternetAvaialble = true;
  RemoteConfig& remote = Remote(RemoteFetchOutcome::Success);
  remote.Publish("PauseButtonAd", "true");
  // The match goes by containment: the published key DeviceSettings occurs within the configured
  // DeviceSettingsJson, so its value is taken as the document.
  remote.Publish("DeviceSettings", R"({"platform":"Android"})");  // a part of the configured name
  MakeController();
  ad->useRemoteConfig = true;
  ad->remoteConfigJsonVariablsName = "DeviceSettingsJson";
  ad->jsonDefaultValue = "built-in";
  // The fetch lands at 0.5 s and activation is still running at 0.7 s, so switches read as off and
  // the built-in document stays in place.
  engine.RunSeconds(0.7);  // the fetch has come, the activation not yet
  ASSERT_TRUE(Logged("Fetch completed successfully!"));
  EXPECT_FALSE(RemoteSwitch("PauseButtonAd"));
  EXPECT_EQ(ad->jsonDefaultValue, "built-in") << "only active values are read";
  // Moving on does not wait for the activation.
  EXPECT_EQ(nextScene, 1);

  // Total time is now 2.2 s, past both delays.
  engine.RunSeconds(1.5);
  EXPECT_TRUE(Logged("Remote data loaded and ready (last fetch time "));
  EXPECT_TRUE(RemoteSwitch("PauseButtonAd")) << "read at the moment of use";

  // Activation turns the switches on but does not refill the document field; that takes another
  // fetch, which finds the values active from the start.
  ad->LowDeviceCheck();  // the next fetch reads the activated document
  engine.RunSeconds(1);
  EXPECT_EQ(ad->jsonDefaultValue, R"({"platform":"Android"})");
  EXPECT_EQ(ad->fetchValue.at("PauseButtonAd"), "true");
  EXPECT_EQ(nextScene, 1);
}

TEST_F(AdStartupTest, ASecondLowMemoryWarningDoesNothing) {
  MakeController();
  // The controller has to run its start-up before the warnings are raised, so that it is there to
  // hear them.
  engine.RunFrames(2);
  device->RaiseLowMemory();
  device->RaiseLowMemory();
  EXPECT_EQ(ad->deviceSettingMode, DeviceSetting::TrimMemory);
  // The mode would look the same after two warnings; counting the line is what shows that the
  // second did nothing.
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "---------Device is on Low Memory Settings---------"), 1);
  ad->LimitDevice();
  EXPECT_TRUE(AdConstants::limitAds);
  ad->unLimitDevice();
  EXPECT_FALSE(AdConstants::limitAds);
}

}  // namespace
}  // namespace zorv

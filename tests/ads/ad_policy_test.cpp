// The ad policy floor: the connectivity verdict, the persisted switches, the installed-package
// query, the per-format record and the notification lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ad_policy/ad_types.h"
#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/managed_heap.h"
#include "platform/services/device_info.h"
#include "platform/services/progress_store.h"

namespace zorv {
namespace {

// Checks the ad settings and the notification lists through real Engine objects. The settings and
// the AdListeners lists are static and start over with a new Engine, so the fixture builds one for
// a test and the restart tests replace it by hand. What must outlast an engine goes through its
// progress store, opened again on the same file. The list tests subscribe handlers under an owning
// component and record calls in a vector, which shows both who was called and in which order.
class AdPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Engine>();
    capture.Listen(engine->log());
    device = &engine->services().Emplace<DeviceInfo>();
  }
  [[nodiscard]] bool Logged(std::string_view text) const { return capture.Logged(text); }

  std::unique_ptr<Engine> engine;
  testing_support::LogCapture capture;  // of the first engine only
  // Belongs to the engine made in SetUp. Tests that replace the engine do not renew it, so it must
  // not be used after engine.reset().
  DeviceInfo* device = nullptr;
};

// Neither input is enough alone: a good verdict with NotReachable gives false, and so does a
// reachable local network with the verdict off.
TEST_F(AdPolicyTest, InternetStatusNeedsTheVerdictAndTheNetwork) {
  struct Case {
    bool verdict;
    NetworkReachability reach;
    bool expected;
  } cases[] = {
      {true, NetworkReachability::ViaLocalNetwork, true},
      {true, NetworkReachability::ViaCarrier, true},
      {true, NetworkReachability::NotReachable, false},
      {false, NetworkReachability::ViaLocalNetwork, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ReachabilityName(c.reach)) + (c.verdict ? " verdict on" : " verdict off"));
    AdConstants::isInternetAvaialble = c.verdict;
    device->SetReachability(c.reach);
    EXPECT_EQ(AdConstants::GetInternetStatus(), c.expected);
  }
}

// Fields are first moved off their starting values, so one left over from the old engine would
// show. maxTryForInternet is only read.
TEST_F(AdPolicyTest, EveryFieldStartsAgainWithANewProcess) {
  AdConstants::isInternetAvaialble = true;
  AdConstants::limitAds = true;
  AdConstants::showRewardedAd = false;
  AdConstants::currentState = AdConstants::States::OnPause;
  AdConstants::previousRewardedAdShown = AdConstants::RewardedAdsShowState::Rewarded;
  AdConstants::destroyStandardBanner = [] {};
  // Ends the old engine before the next is made; assigning alone would build the second while the
  // first still lives.
  engine.reset();
  engine = std::make_unique<Engine>();
  EXPECT_FALSE(AdConstants::isInternetAvaialble);
  EXPECT_FALSE(AdConstants::limitAds);
  EXPECT_TRUE(AdConstants::showRewardedAd);
  EXPECT_EQ(AdConstants::currentState, AdConstants::States::OnGameOver);
  EXPECT_EQ(AdConstants::previousRewardedAdShown, AdConstants::RewardedAdsShowState::None);
  EXPECT_EQ(AdConstants::maxTryForInternet, 3);
  EXPECT_FALSE(AdConstants::destroyStandardBanner);
}

TEST_F(AdPolicyTest, AdsSwitchSurvivesARestartAndOnlyOneCountsAsOn) {
  auto dir = std::filesystem::path(::testing::TempDir()) / "zorv-tests" / "AdPolicy" / "AdsSwitch";
  // A file left by an earlier run would decide the first answer, which must come from a store
  // where the switch was not yet set.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(engine->store().Open(dir / "progress.sqlite"));
  EXPECT_TRUE(AdConstants::shouldDisplayAds());
  AdConstants::disableAds();  // no ad controller: only the banner removal is skipped
  EXPECT_FALSE(AdConstants::shouldDisplayAds());

  engine.reset();
  engine = std::make_unique<Engine>();
  ASSERT_TRUE(engine->store().Open(dir / "progress.sqlite"));
  EXPECT_FALSE(AdConstants::shouldDisplayAds());
  AdConstants::EnableAds();
  EXPECT_TRUE(AdConstants::shouldDisplayAds());
  // Writes the stored value directly, past EnableAds, to show that being nonzero is not enough to
  // count as on.
  engine->store().SetInt("ADS_KEY", 2);
  EXPECT_FALSE(AdConstants::shouldDisplayAds());
}

TEST_F(AdPolicyTest, TurningAdsOffOrRatingRemovesTheBannerWhenAControllerIsThere) {
  int removed = 0;
  AdConstants::destroyStandardBanner = [&removed] { ++removed; };
  AdConstants::disableAds();
  AdConstants::userHasRatedApp();
  // One removal comes from disableAds and one from userHasRatedApp. Rating also hides the rate
  // menu but leaves the CP menu.
  EXPECT_EQ(removed, 2);
  EXPECT_FALSE(AdConstants::shouldDisplayRateMenu());
  EXPECT_TRUE(AdConstants::shouldDisplayCPMenu());
}

// A match is the whole name in the same case: com.zorv, a mere prefix of the installed
// com.zorv.racer, is not found, nor is com.Zorv.Racer. Both query functions must give the same
// answer.
TEST_F(AdPolicyTest, InstalledPackageQueryIsExactAndSurvivesAFailingPlatform) {
  device->SetInstalledPackages({{"com.zorv.racer", "com.other.app"}, false});
  struct Case {
    const char* package;
    bool expected;
  } cases[] = {{"com.zorv.racer", true}, {"com.Zorv.Racer", false}, {"com.zorv", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    EXPECT_EQ(AdConstants::IsCurrentPackageAvailable(c.package), c.expected);
    EXPECT_EQ(AdConstants::checkPackageAppIsPresent(c.package), c.expected);
  }
  // The second value makes the query fail. The package is in the list, so the false answer comes
  // from the failure alone.
  device->SetInstalledPackages({{"com.zorv.racer"}, true});
  EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("com.zorv.racer"));
  EXPECT_TRUE(Logged("installed-package query failed"));
}

TEST_F(AdPolicyTest, AdsControlRecordSetsEachFormatOnItsOwnFlag) {
  AdsControl onlyRewarded;
  onlyRewarded.RewardedAd = true;
  // Applying a record also switches off the formats it holds as false; it does not merge with the
  // flags already set.
  AdConstants::ApplyAdsControl(onlyRewarded);
  EXPECT_EQ(AdConstants::CurrentAdsControl(), onlyRewarded);
  EXPECT_TRUE(AdConstants::showRewardedAd);
  EXPECT_FALSE(AdConstants::showBannerAd || AdConstants::showAdaptiveBannerAd || AdConstants::showNativeBannerAd ||
               AdConstants::showStaticAd || AdConstants::showInterstitialAd ||
               AdConstants::showRewardedInterstitialAd || AdConstants::showAppOpenAd);
  EXPECT_EQ(AdsControl{}, (AdsControl{false, false, false, false, false, false, false, false}));
}

TEST_F(AdPolicyTest, ColorizeAndGarbageCollection) {
  EXPECT_EQ(AdConstants::Colorize("Fetched", "green", true), "<color=green><b>Fetched</b></color>");
  EXPECT_EQ(AdConstants::Colorize("x", "red", false), "<color=red>x</color>");
  ManagedHeap& heap = engine->services().Emplace<ManagedHeap>();
  // Switched off first, so that finding it on again must be the work of EnableGC, which also runs
  // one collection at once.
  heap.SetAutomaticCollection(false);
  AdConstants::EnableGC();
  EXPECT_TRUE(heap.AutomaticCollection());
  EXPECT_EQ(heap.Collections(), 1);
}

TEST(AdTypesTest, NamesAreTheMemberNames) {
  EXPECT_EQ(AdTypeName(AdType::REWARDED_INTERSTITIAL), "REWARDED_INTERSTITIAL");
  // A value outside the enum gives an empty name instead of failing.
  EXPECT_EQ(AdTypeName(static_cast<AdType>(9)), "");
  EXPECT_EQ(BannerAdTypeName(BannerAdTypes::NATIVE), "NATIVE");
  EXPECT_EQ(DeviceSettingName(DeviceSetting::Device_8_1_LoWMemory), "Device_8_1_LoWMemory");
  // The numbers are pinned as well as the names, so inserting or reordering members breaks these
  // checks.
  EXPECT_EQ(static_cast<int>(AdType::OPEN_AD), 4);
  EXPECT_EQ(static_cast<int>(DeviceSetting::TrimMemory), 6);
}

// Listener lists.
class Subscriber : public Component {};

class ListenerListTest : public ::testing::Test {
 protected:
  // Gives a subscriber an object of its own, so destroying one owner leaves the others alive.
  Subscriber& Make(const char* name) { return engine.CreateObject(name).AddComponent<Subscriber>(); }
  Engine engine;
  std::vector<std::string> calls;
};

TEST_F(ListenerListTest, CallsInSubscriptionOrderAndSkipsOwnersThatAreGone) {
  ListenerList<void()> list;
  list.Invoke();  // nothing subscribed: nothing happens
  Subscriber& a = Make("a");
  Subscriber& b = Make("b");
  list.Subscribe(a, [this] { calls.push_back("a"); });
  list.Subscribe(b, [this] { calls.push_back("b"); });
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

  // Nobody unsubscribes a; the list has to notice by itself that the owner is gone.
  engine.Destroy(a.gameObject());
  engine.RunFrame();
  calls.clear();
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
  EXPECT_EQ(list.Count(), 1u);
}

TEST_F(ListenerListTest, ADuplicateLeavingKeepsTheLiveOwnersHandlers) {
  Subscriber& live = Make("live");
  Subscriber& duplicate = Make("duplicate");
  AdListeners::gaveRewardMethod.Subscribe(live, [this] { calls.push_back("RewardUser"); });
  // Unsubscribing goes by owner. This one never subscribed, so the call removes nothing and the
  // live handler still runs.
  AdListeners::gaveRewardMethod.Unsubscribe(duplicate);
  AdListeners::GaveReward();
  EXPECT_EQ(calls, (std::vector<std::string>{"RewardUser"}));
  AdListeners::gaveRewardMethod.Unsubscribe(live);
  EXPECT_EQ(AdListeners::gaveRewardMethod.Count(), 0u);
}

TEST_F(ListenerListTest, InvokeWalksTheListItStartedWith) {
  ListenerList<void(int)> list;
  Subscriber& a = Make("a");
  Subscriber& b = Make("b");
  Subscriber& late = Make("late");
  // The handler changes the list while it is being walked. During Invoke(1), b is removed but
  // still called, and late is added but not called, which gives a1, b1; the changes count from the
  // next Invoke.
  list.Subscribe(a, [&](int v) {
    calls.push_back("a" + std::to_string(v));
    list.Unsubscribe(b);
    list.Subscribe(late, [this](int w) { calls.push_back("late" + std::to_string(w)); });
  });
  list.Subscribe(b, [this](int v) { calls.push_back("b" + std::to_string(v)); });
  list.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
  calls.clear();
  // Without this, a would run again, record a2 and subscribe late once more.
  list.Unsubscribe(a);
  list.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"late2"}));
}

TEST_F(ListenerListTest, AThrowingHandlerIsLoggedAndTheRestStillRun) {
  testing_support::LogCapture capture(engine.log());
  // A reference, so it also sees the lines logged after this point.
  const auto& lines = capture.lines;
  ListenerList<void(const RemoteValues&)> list;
  Subscriber& a = Make("a");
  Subscriber& b = Make("b");
  // The throwing handler is subscribed first, so the recorded "v" proves that the walk went on
  // past the exception.
  list.Subscribe(a, [](const RemoteValues&) { throw std::runtime_error("boom"); });
  list.Subscribe(b, [this](const RemoteValues& v) { calls.push_back(v.at("k")); });
  list.Invoke({{"k", "v"}});
  EXPECT_EQ(calls, (std::vector<std::string>{"v"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("boom"), std::string::npos);
}

TEST(AdListenersTest, ListsEmptyWithANewProcess) {
  {
    Engine first;
    Subscriber& a = first.CreateObject("a").AddComponent<Subscriber>();
    AdListeners::loadNextScene.Subscribe(a, [] {});
    // Makes sure the list held an entry, so the zero after the restart means it was emptied.
    ASSERT_EQ(AdListeners::loadNextScene.Count(), 1u);
  }
  Engine next;
  EXPECT_EQ(AdListeners::loadNextScene.Count(), 0u);
}

}  // namespace
}  // namespace zorv

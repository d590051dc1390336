// Banner views and app-open ads of the ads SDK sandbox.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/device_info.h"
#include "platform/services/main_thread_dispatcher.h"

namespace zorv {
namespace {

// By default a request is filled and arrives one second after the load. Stay keeps a full-screen
// ad up long enough for a test to close it itself.
AdUnitConfig Unit(double fill = 1, double latency = 1) {
  AdUnitConfig unit;
  unit.fill = fill;
  unit.loadLatency = latency;
  unit.player = AdPlayerPolicy{AdPlayerAction::Stay, 5};
  return unit;
}

// Units that are not in the map use the default one, so tests can ask for any name, such as "u0",
// without listing it.
AdsNetworkConfig Network(AdUnitConfig unit, std::map<std::string, AdUnitConfig> units = {}) {
  AdsNetworkConfig config;
  config.defaultUnit = std::move(unit);
  config.units = std::move(units);
  return config;
}

// Holds an engine, the sandbox on it, and a journal in which callbacks become short strings, so
// that a test compares a whole run of events with one list. Latencies pass in engine time, which
// tests move on with RunSeconds.
struct SandboxSurfaces : ::testing::Test {
  // Can be called again on the same engine, as some loops do for each case; sdk then points to
  // what the last call gave, so tests go through sdk and keep no reference of their own.
  AdsSdkSandbox& Install(AdsNetworkConfig config) {
    sdk = &AdsSdkSandbox::Install(engine, std::move(config));
    engine.RunFrame();
    return *sdk;
  }
  void UseScreen(int width, int height, float dpi) {
    ScreenProfile screen;
    screen.width = width;
    screen.height = height;
    screen.dpi = dpi;
    // The first call makes the device and later ones only change its screen, so a loop over
    // several screens keeps one DeviceInfo.
    if (auto* device = engine.services().Find<DeviceInfo>())
      device->SetScreen(screen);
    else
      engine.services().Emplace<DeviceInfo>(DeviceProfile{}, screen, InstalledPackagesProfile{},
                                            NetworkReachability::ViaLocalNetwork);
  }

  // Notes each callback on the main thread, through the queue when there is one.
  void Arrive(std::string what) {
    // With a queue the caller may be on the sandbox's thread, so only the queued task touches the
    // journal. Without one the callback is already on the main thread and writes at once.
    if (queue)
      queue->Enqueue([this, what = std::move(what)] { journal.push_back(what); });
    else
      journal.push_back(std::move(what));
  }
  // Sets the handlers before the view is handed out, and so before any Load, so that no event is
  // missed. They hold a pointer to the fixture, which must outlive the view.
  std::unique_ptr<BannerView> Banner(std::string unit = "banner", AdSize size = AdSize::Standard(),
                                     AdPosition position = AdPosition::Bottom) {
    auto view = sdk->CreateBannerView(std::move(unit), size, position);
    view->OnLoaded([this] { Arrive("loaded"); });
    view->OnFailedToLoad([this](const AdError& e) { Arrive("failedToLoad:" + std::to_string(e.code)); });
    view->OnOpening([this] { Arrive("opening"); });
    view->OnPaid([this](const PaidImpression& p) { Arrive("paid:" + std::to_string(p.value.valueMicros)); });
    return view;
  }
  // Picks the records of one kind in the order they were made, each as unit and detail, for
  // example "plain banner".
  [[nodiscard]] std::vector<std::string> Records(std::string_view what) const {
    std::vector<std::string> out;
    for (const auto& r : sdk->Records())
      if (r.what == what) out.push_back(r.unitId + " " + r.detail);
    return out;
  }

  Engine engine;
  AdsSdkSandbox* sdk = nullptr;
  // Null while callbacks come on the main thread. A test that uses AdCallbackThread::Sandbox has
  // to set it before the first load, since Arrive decides by it.
  MainThreadQueue* queue = nullptr;
  std::vector<std::string> journal;
};

using Strings = std::vector<std::string>;

// One size unit is dpi / 160 pixels: at 320 dpi the standard 320 x 50 gives 640 x 100, and at 480
// dpi the medium 300 x 250 gives 900 x 750. A smart banner takes the full width and a height that
// depends on the screen's: at 320 dpi, screens 1080, 720 and 1920 pixels high are 540, 360 and 960
// units, and give 50, 32 and 90 units, so 100, 64 and 180 pixels.
TEST_F(SandboxSurfaces, ABannerMeasuresItselfInPixelsOnTheDeviceScreenOnceLoaded) {
  struct Case {
    const char* name;
    AdSize size;
    int width, height;
    float dpi;
    float pixelsWide, pixelsHigh;
  };
  for (const Case& c : {
           Case{"standard", AdSize::Standard(), 1920, 1080, 320, 640, 100},
           Case{"standard at 160 dpi", AdSize::Standard(), 1920, 1080, 160, 320, 50},
           Case{"smart on a tall landscape screen", AdSize::Smart(), 1920, 1080, 320, 1920, 100},
           Case{"smart on a short screen", AdSize::Smart(), 1280, 720, 320, 1280, 64},
           Case{"smart on a tall portrait screen", AdSize::Smart(), 1080, 1920, 320, 1080, 180},
           Case{"anchored adaptive, landscape, full width", AdSize::AnchoredAdaptive(ScreenOrientation::LandscapeLeft),
                1920, 1080, 320, 1920, 162},
           Case{"anchored adaptive, portrait, 320 wide", AdSize::AnchoredAdaptive(ScreenOrientation::Portrait, 320),
                1080, 1920, 320, 640, 96},
           Case{"medium rectangle", AdSize::MediumRectangle(), 1920, 1080, 480, 900, 750},
       }) {
    SCOPED_TRACE(c.name);
    UseScreen(c.width, c.height, c.dpi);
    Install(Network(Unit(1, 0.5)));
    auto view = Banner("banner", c.size);
    EXPECT_EQ(view->GetWidthInPixels(), 0);
    EXPECT_EQ(view->GetHeightInPixels(), 0);
    view->Load(AdRequest{});
    // The ad is due at 0.5 seconds: 0.4 falls short of it, and 0.2 more goes past it.
    engine.RunSeconds(0.4);
    EXPECT_EQ(view->GetWidthInPixels(), 0);  // not arrived yet
    engine.RunSeconds(0.2);
    EXPECT_EQ(view->GetWidthInPixels(), c.pixelsWide);
    EXPECT_EQ(view->GetHeightInPixels(), c.pixelsHigh);
    EXPECT_EQ(view->Size(), c.size);
  }
}

TEST_F(SandboxSurfaces, ALoadedBannerShowsOnArrivalAndHidingKeepsItsAdForTheNextShow) {
  AdUnitConfig unit = Unit(1, 1);
  unit.paid = {AdValue{2000, "USD", AdValuePrecision::Precise}};
  Install(Network(unit));
  struct Case {
    const char* name;
    bool hideBeforeArrival;
    // A banner hidden while loading still reports its load, but has no impression and so no paid
    // event until Show puts it on screen.
    Strings afterArrival;
  };
  for (const Case& c :
       {Case{"shown from the start", false, {"loaded", "paid:2000"}}, Case{"hidden while loading", true, {"loaded"}}}) {
    SCOPED_TRACE(c.name);
    journal.clear();
    auto view = Banner("banner", AdSize::Standard(), AdPosition::TopRight);
    view->Load(AdRequest{});
    if (c.hideBeforeArrival) view->Hide();
    engine.RunSeconds(1.1);
    EXPECT_EQ(journal, c.afterArrival);
    EXPECT_TRUE(view->IsLoaded());
    EXPECT_EQ(sdk->ShownBanners().size(), c.hideBeforeArrival ? 0u : 1u);

    view->Hide();
    engine.RunFrame();
    EXPECT_TRUE(sdk->ShownBanners().empty());
    EXPECT_TRUE(view->IsLoaded());
    view->Show();
    // Two more seconds on screen give a second paid event time to come, if showing again were to
    // raise one.
    engine.RunSeconds(2);
    // Exactly one in the second case too: the first case's view was destroyed at the end of its
    // pass, and its banner went with it.
    ASSERT_EQ(sdk->ShownBanners().size(), 1u);
    const ShownBannerInfo shown = sdk->ShownBanners()[0];
    EXPECT_EQ(shown.position, AdPosition::TopRight);
    EXPECT_EQ(shown.width, view->GetWidthInPixels());
    // One impression a loaded ad, however often it is shown again.
    EXPECT_EQ(journal, (Strings{"loaded", "paid:2000"}));
  }
  EXPECT_EQ(Records("load").size(), 2u);  // showing again never loads anew
}

TEST_F(SandboxSurfaces, EachBannerUnitFillsFailsAndTakesItsTimeAsTheWorldSays) {
  AdUnitConfig failing = Unit(1, 0.25);
  // The scripted error comes although the unit has a fill of 1, and its own code, 2, is what the
  // callback gets.
  failing.loadError = ScriptedAdError{AdError{2, "Network error"}, 1};
  Install(Network(Unit(1, 1), {{"empty", Unit(0, 0.5)}, {"failing", failing}, {"slow", Unit(1, 3)}}));
  struct Case {
    const char* unit;
    double arrives;
    const char* outcome;
  };
  // The codes tell the failures apart: 3 when nothing fills the request, 1 when the unit has no
  // name, 2 from the scripted error. arrives is in seconds from Load.
  for (const Case& c : {Case{"empty", 0.5, "failedToLoad:3"}, Case{"failing", 0.25, "failedToLoad:2"},
                        Case{"slow", 3, "loaded"}, Case{"", 1, "failedToLoad:1"}}) {  // no unit: the default latency
    SCOPED_TRACE(c.unit);
    journal.clear();
    auto view = Banner(c.unit, AdSize::MediumRectangle(), AdPosition::Center);
    view->Load(AdRequest{});
    // Looks 0.05 seconds before and after the due time, for "slow" at 2.95 and 3.05, so an outcome
    // that comes early or late fails the case.
    engine.RunSeconds(c.arrives - 0.05);
    EXPECT_TRUE(journal.empty());
    engine.RunSeconds(0.1);
    EXPECT_EQ(journal, Strings{c.outcome});
    const bool loaded = std::string(c.outcome) == "loaded";
    EXPECT_EQ(view->IsLoaded(), loaded);
    EXPECT_EQ(view->GetWidthInPixels() > 0, loaded);  // a failed load leaves the size at 0
    EXPECT_EQ(sdk->ShownBanners().size(), loaded ? 1u : 0u);
  }
}

TEST_F(SandboxSurfaces, TheSevenPositionsAreTheSdksNumbersAndAViewKeepsItsOwn) {
  Install(Network(Unit(1, 0.1)));
  // Listed by the enum's numbers from 0 to 6. The loop checks the index against the enumerator, so
  // the rows cannot be reordered.
  const std::vector<std::pair<AdPosition, const char*>> positions{{AdPosition::Top, "Top"},
                                                                  {AdPosition::Bottom, "Bottom"},
                                                                  {AdPosition::TopLeft, "TopLeft"},
                                                                  {AdPosition::TopRight, "TopRight"},
                                                                  {AdPosition::BottomLeft, "BottomLeft"},
                                                                  {AdPosition::BottomRight, "BottomRight"},
                                                                  {AdPosition::Center, "Center"}};
  // Keeps the views alive until the end, since a dropped view takes its banner off the screen.
  std::vector<std::unique_ptr<BannerView>> views;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE(positions[i].second);
    EXPECT_EQ(static_cast<std::size_t>(positions[i].first), i);
    EXPECT_EQ(AdPositionName(positions[i].first), positions[i].second);
    views.push_back(Banner("u" + std::to_string(i), AdSize::Standard(), positions[i].first));
    views.back()->Load(AdRequest{});
  }
  engine.RunSeconds(0.2);
  const auto shown = sdk->ShownBanners();
  ASSERT_EQ(shown.size(), positions.size());
  // The shown banners come in the order they were created and loaded, which is the order of the
  // table.
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].position, positions[i].first);
}

TEST_F(SandboxSurfaces, ADestroyedBannerNeverCallsBackOnEitherThread) {
  // When the view ends: before its ad arrives, with an opening asked for but not yet raised, by
  // letting go of the pointer without a call to Destroy, or loaded while hidden and so still
  // without an impression.
  enum class When { WhileLoading, AfterLoadBeforeOpening, ByDropping, BeforeItsImpression };
  for (AdCallbackThread thread : {AdCallbackThread::Main, AdCallbackThread::Sandbox}) {
    for (When when : {When::WhileLoading, When::AfterLoadBeforeOpening, When::ByDropping, When::BeforeItsImpression}) {
      SCOPED_TRACE(std::string(AdCallbackThreadName(thread)) + " case " + std::to_string(static_cast<int>(when)));
      journal.clear();
      // Set anew on each pass to match the thread that the unit's callbacks come on, as Arrive
      // goes by this pointer.
      queue = thread == AdCallbackThread::Sandbox ? &engine.services().GetOrCreate<MainThreadQueue>() : nullptr;
      AdUnitConfig unit = Unit(1, 0.5);
      unit.callbackThread = thread;
      unit.paid = {AdValue{10, "USD", AdValuePrecision::Precise}};
      Install(Network(unit));
      auto view = Banner();
      // Hidden before the load, so that the ad arrives without its impression; the Show after
      // Destroy below is then the call that must not raise one.
      if (when == When::BeforeItsImpression) view->Hide();
      view->Load(AdRequest{});
      if (when == When::WhileLoading) view->Destroy();
      if (when == When::ByDropping) view.reset();
      if (when == When::AfterLoadBeforeOpening) {
        engine.RunSeconds(0.6);
        journal.clear();
        EXPECT_TRUE(sdk->OpenBanner("banner"));  // raised at the next service phase
        view->Destroy();
      }
      if (when == When::BeforeItsImpression) {
        engine.RunSeconds(0.6);
        // Forgets the "loaded" that rightly came while the view was alive, so the journal covers
        // only what follows Destroy.
        journal.clear();
        view->Destroy();
        view->Show();
      }
      // One second is more than the 0.5 of loading. Settle and another frame then give callbacks
      // still on their way through the sandbox's thread and the queue time to arrive, so an empty
      // journal means that none came.
      engine.RunSeconds(1);
      sdk->Settle();
      engine.RunFrame();
      // front() is evaluated only if the check fails, so it is not called on an empty journal.
      EXPECT_TRUE(journal.empty()) << journal.front();
      EXPECT_TRUE(sdk->ShownBanners().empty());
      EXPECT_FALSE(sdk->OpenBanner("banner"));
      // Null after ByDropping, where there is no view left to ask.
      if (view) {
        EXPECT_FALSE(view->IsLoaded());
        view->Load(AdRequest{});  // a destroyed view loads nothing more
        engine.RunSeconds(1);
        EXPECT_TRUE(journal.empty());
      }
    }
  }
}

TEST_F(SandboxSurfaces, OpeningABannerComesFromThePlayerOrFromTheWorldsDelay) {
  AdUnitConfig opens = Unit(1, 0.5);
  opens.bannerOpenAfter = 4;
  Install(Network(Unit(1, 0.5), {{"opens", opens}}));
  auto plain = Banner("plain");
  auto later = Banner("opens");
  plain->Load(AdRequest{});
  later->Load(AdRequest{});
  EXPECT_FALSE(sdk->OpenBanner("plain"));  // nothing on screen yet
  engine.RunSeconds(1);
  journal.clear();
  EXPECT_TRUE(sdk->OpenBanner("plain"));
  engine.RunFrame();
  EXPECT_EQ(journal, Strings{"opening"});
  // With the second and the frame above, this is a little over 4.6 seconds since Load, past 0.5 of
  // loading and 4 of delay, so the "opens" banner has opened without a call to OpenBanner.
  engine.RunSeconds(3.6);
  EXPECT_EQ(journal, (Strings{"opening", "opening"}));
  // The journal has no unit names; the records show that the player's opening came first and the
  // delayed one second.
  EXPECT_EQ(Records("opening"), (Strings{"plain banner", "opens banner"}));
}

TEST_F(SandboxSurfaces, BannerAndAppOpenUnitsReadTheirWorldMembers) {
  AdsNetworkConfig config;
  std::string error;
  ASSERT_TRUE(
      ReadAdsNetwork(nlohmann::json::parse(R"({"units": {"b": {"fill": 0.5, "bannerOpenAfter": 12}}})"), config, error))
      << error;
  EXPECT_EQ(config.Unit("b").bannerOpenAfter, std::optional<double>(12));
  EXPECT_EQ(config.Unit("other").bannerOpenAfter, std::nullopt);
  // Reads into the same config as before, so that a refused read that had changed something would
  // show in the fill below.
  EXPECT_FALSE(ReadAdsNetwork(nlohmann::json::parse(R"({"units": {"b": {"bannerOpenAfter": -1}}})"), config, error));
  EXPECT_EQ(error, "ads.units.b.bannerOpenAfter: expected a number from 0 to 86400, found -1");
  EXPECT_EQ(config.Unit("b").fill, 0.5);  // unchanged by the bad read
}

// ---- app-open ads ----------------------------------------------------------

struct AppOpenSandbox : SandboxSurfaces {
  // Journals "ad" or the failure code when the load ends, on the main thread in either mode.
  void LoadAppOpen(std::string unit, ScreenOrientation orientation = ScreenOrientation::LandscapeLeft) {
    sdk->LoadAppOpen(std::move(unit), orientation, AdRequest{},
                     [this](std::unique_ptr<AppOpenAd> ad, std::optional<AdError> error) {
                       // The ad is move-only, and a lambda that held it directly could not be
                       // copied. The shared box lets the copy given to the queue carry it.
                       auto box = std::make_shared<std::unique_ptr<AppOpenAd>>(std::move(ad));
                       auto take = [this, box, error] {
                         journal.push_back(error ? "failedToLoad:" + std::to_string(error->code) : "ad");
                         // The box holds null after a failed load. Otherwise the ad is moved out
                         // here and gets its handlers before it lands in ads, where the tests take
                         // it to show it.
                         if (*box) Attach(std::move(*box));
                       };
                       if (queue)
                         queue->Enqueue(take);
                       else
                         take();
                     });
  }
  void Attach(std::unique_ptr<AppOpenAd> ad) {
    ad->OnOpening([this] { Arrive("opening"); });
    ad->OnFailedToShow([this](const AdError& e) { Arrive("failedToShow:" + std::to_string(e.code)); });
    ad->OnClosed([this] { Arrive("closed"); });
    ad->OnPaid([this](const PaidImpression& p) { Arrive("paid:" + std::to_string(p.value.valueMicros)); });
    ads.push_back(std::move(ad));
  }
  // Owns the ads in the order they arrived. As a member of the derived fixture it is destroyed
  // before the engine, so the ads go while the engine is still there.
  std::vector<std::unique_ptr<AppOpenAd>> ads;
};

TEST_F(AppOpenSandbox, AnAppOpenAdLoadsForAnOrientationShowsOnceAndEarnsNothing) {
  AdUnitConfig unit = Unit(1, 2);
  unit.player = AdPlayerPolicy{AdPlayerAction::Watch, 3};
  unit.paid = {AdValue{700, "USD", AdValuePrecision::Estimated}};
  Install(Network(unit));
  LoadAppOpen("open", ScreenOrientation::Portrait);
  engine.RunSeconds(1.9);
  EXPECT_TRUE(journal.empty());
  // Now 2.1 seconds after the load, just past the latency of 2.
  engine.RunSeconds(0.2);
  ASSERT_EQ(journal, Strings{"ad"});
  AppOpenAd& ad = *ads.at(0);
  EXPECT_EQ(ad.Orientation(), ScreenOrientation::Portrait);
  EXPECT_EQ(Records("load"), Strings{"open appOpen Portrait"});
  EXPECT_TRUE(ad.IsLoaded());
  ad.Show();
  engine.RunFrame();
  EXPECT_FALSE(ad.IsLoaded());  // shown once
  ASSERT_TRUE(sdk->OnScreen());
  EXPECT_EQ(sdk->OnScreen()->format, AdsSdkFormat::AppOpen);
  EXPECT_FALSE(engine.application().IsFocused());
  // The player watches for 3 seconds; after that the ad closes and the application has its focus
  // back.
  engine.RunSeconds(3.1);
  EXPECT_EQ(journal, (Strings{"ad", "opening", "paid:700", "closed"}));
  EXPECT_TRUE(Records("earned").empty());
  EXPECT_TRUE(engine.application().IsFocused());
  ad.Show();  // a used ad cannot be shown again
  engine.RunFrame();
  // Code 4 answers a Show on an ad that is no longer loaded.
  EXPECT_EQ(journal.back(), "failedToShow:4");
}

TEST_F(AppOpenSandbox, FailuresOfLoadAndShowAreReportedAndADestroyedAdStaysSilent) {
  AdUnitConfig badShow = Unit(1, 0.5);
  badShow.showError = ScriptedAdError{AdError{7, "Cannot present"}, 1};
  Install(Network(Unit(1, 0.5), {{"empty", Unit(0, 0.5)}, {"badShow", badShow}}));
  struct Case {
    const char* unit;
    bool destroyBeforeShow;
    Strings journal;
  };
  // A failed load leaves ads empty, so no Show follows. A scripted show error comes in place of
  // the opening, and for the destroyed ad Show adds nothing after "ad".
  for (const Case& c : {Case{"empty", false, {"failedToLoad:3"}}, Case{"", false, {"failedToLoad:1"}},
                        Case{"badShow", false, {"ad", "failedToShow:7"}}, Case{"open", true, {"ad"}}}) {
    SCOPED_TRACE(c.unit);
    journal.clear();
    // Drops the ad of the case before, so that ads[0] below belongs to this one.
    ads.clear();
    LoadAppOpen(c.unit);
    engine.RunSeconds(0.6);
    if (!ads.empty()) {
      if (c.destroyBeforeShow) ads[0]->Destroy();
      ads[0]->Show();
      engine.RunSeconds(1);
    }
    EXPECT_EQ(journal, c.journal);
    EXPECT_FALSE(sdk->OnScreen());
  }
}

TEST_F(AppOpenSandbox, ASecondFullScreenAdCannotShowOverAnAppOpenAdAndCallbacksMayComeOnTheSandboxThread) {
  // Set before the loads, since their callbacks come on the sandbox's thread and must reach the
  // journal through the queue.
  queue = &engine.services().GetOrCreate<MainThreadQueue>();
  AdUnitConfig unit = Unit(1, 0.5);
  unit.callbackThread = AdCallbackThread::Sandbox;
  Install(Network(unit));
  LoadAppOpen("first");
  LoadAppOpen("second");
  engine.RunSeconds(0.7);
  ASSERT_EQ(ads.size(), 2u);
  ads[0]->Show();
  engine.RunFrame();
  // The first ad is on screen since the frame above, so this one is refused with code 5 and stays
  // loaded.
  ads[1]->Show();
  engine.RunSeconds(0.5);
  EXPECT_EQ(journal, (Strings{"ad", "ad", "opening", "failedToShow:5"}));
  EXPECT_TRUE(ads[1]->IsLoaded());  // refused, not used up
  // The player's Stay has kept the first ad open, so the test closes it. Settle and a frame then
  // bring the callback from the sandbox's thread through the queue into the journal.
  ASSERT_TRUE(sdk->CloseShownAd());
  engine.RunSeconds(0.2);
  sdk->Settle();
  engine.RunFrame();
  EXPECT_EQ(journal.back(), "closed");
}

}  // namespace
}  // namespace zorv

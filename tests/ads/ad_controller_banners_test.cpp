// The three banner kinds on the sandbox ad network: when a screen's request loads a view, shows
// the one it has or only a placeholder, what hiding and destroying leave behind, and what each
// kind reports. Time is the engine's simulated clock, driven here; every case has its own engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ad_sandbox_rig.h"
#include "ads/ad_controller.h"
#include "ads/banner_bg_manager.h"
#include "ads/remote_switches.h"
#include "analytics/zorv_analysis_manager.h"
#include "platform/engine/game_object.h"
#include "platform/services/progress_store.h"
#include "switch_table.h"

namespace zorv {
namespace {

constexpr const char* kBannerUnit = "banner-unit";
constexpr const char* kNativeUnit = "native-unit";
constexpr const char* kStaticUnit = "static-unit";
constexpr const char* kInterstitialUnit = "interstitial-unit";
constexpr double kLoadLatency = 0.1;
// 0.1 s of latency plus 0.05 s of margin, 0.15 s in all: the outcome of a load is passed on a
// frame after the network has decided it, so running for the bare latency could end one step too
// early.
constexpr double kLoaded = kLoadLatency + 0.05;

using Kind = BannerAdTypes;

// Records the controller's banner notifications by list name.
class BannerListener : public Component {
 public:
  std::vector<std::string> heard;

 private:
  void OnEnable() override {
    Join(AdListeners::bannerLoadingSuccessfulMethod, "bannerLoadingSuccessful");
    Join(AdListeners::bannerLoadingFailedMethod, "bannerLoadingFailed");
    Join(AdListeners::adaptiveBannerLoadingSuccessfulMethod, "adaptiveBannerLoadingSuccessful");
    Join(AdListeners::adaptiveBannerLoadingFailedMethod, "adaptiveBannerLoadingFailed");
    Join(AdListeners::nativeBannerLoadingFailedMethod, "nativeBannerLoadingFailed");
    Join(AdListeners::nativeBannerShowMethod, "nativeBannerShow");
  }
  // The lambda owns its copy of the name, because the argument is gone when Join returns. It also
  // holds a bare pointer to this component, so the subscription must not fire after the component
  // is gone.
  void Join(ListenerList<void()>& list, std::string name) {
    list.Subscribe(*this, [this, name = std::move(name)] { heard.push_back(name); });
  }
};

[[nodiscard]] AdsNetworkConfig QuickNetwork() {
  AdsNetworkConfig network = testing_support::QuickNetwork(kLoadLatency);
  network.defaultUnit.paid = {AdValue{1000, "USD", AdValuePrecision::Precise}};
  return network;
}

// A controller with both banner units and its background manager, past its offline start-up,
// then online: the connectivity verdict positive and the network reachable.
struct BannerWorld : testing_support::AdSandboxRig {
  explicit BannerWorld(AdsNetworkConfig network = QuickNetwork()) {
    // The member map itself is handed over, not a temporary: tests change its entries after
    // construction and rely on the controller seeing the new values.
    testing_support::UseSwitchTable(switches);
    InstallServices(std::move(network), true);

    // Built inactive, as a scene builds it: the create hook sees the values set here.
    GameObject& root = engine.CreateObject("AdController");
    root.SetActive(false);
    ad = &root.AddComponent<AdController>();
    ad->ANDROID_Banner = kBannerUnit;
    ad->ANDROID_NativeBanner = kNativeUnit;
    ad->ANDROID_Static = kStaticUnit;
    ad->ANDROID_Interstitial = kInterstitialUnit;
    ad->showBannerBackground = true;
    ad->sendAdPaidEvents = true;
    auto& analytics = root.AddComponent<ZorvAnalysisManager>();
    analytics.analyticsType = AnalyticsType::FIREBASE;
    ad->fbhandler = analytics.HandleAs<ZorvAnalysisManager>();
    root.SetActive(true);
    listener = &engine.CreateObject("Listener").AddComponent<BannerListener>();

    // Going through start-up without a network keeps the load counts at zero, which lets the tests
    // expect exact totals such as 1 and 2 for their own requests.
    RunStartUpOffline();  // nothing loads
    GoOnline();
  }

  [[nodiscard]] int Logged(const std::string& line) const { return capture.TimesLogged(line); }
  // Takes the first parameter of each matching event, in sending order. An event without
  // parameters, or whose first one is not a string, throws here and fails the test instead of
  // being skipped.
  [[nodiscard]] std::vector<std::string> AdReports() const {
    std::vector<std::string> out;
    for (const auto& e : app->Sent())
      if (e.name == "Ads_Analysis") out.push_back(std::get<std::string>(e.parameters.at(0).value));
    return out;
  }
  [[nodiscard]] BannerBgManager& Background() const { return *ad->bannerBGScript; }
  // A panel counts as shown only with both sides above zero; removing one is expected to bring at
  // least one side back to zero.
  [[nodiscard]] bool BackgroundShown(Kind kind) const {
    const BannerBgManager& bg = Background();
    switch (kind) {
      case Kind::BANNER: return bg.bannerWidht > 0 && bg.bannerHeight > 0;
      case Kind::ADAPTIVE: return bg.adaptiveBannerWidht > 0 && bg.adaptiveBannerHeight > 0;
      case Kind::NATIVE: return bg.nativeWidht > 0 && bg.nativeHeight > 0;
    }
    return false;
  }
  [[nodiscard]] const std::unique_ptr<BannerView>& View(Kind kind) const {
    switch (kind) {
      case Kind::ADAPTIVE: return ad->adaptiveBannerView;
      case Kind::NATIVE: return ad->nativeBannerView;
      default: return ad->bannerView;
    }
  }
  // Counts by size, not by ad unit, because the standard and adaptive banners share one unit and
  // could not be told apart by it.
  [[nodiscard]] int OnScreen(AdSizeKind size) const {
    const auto shown = sdk->ShownBanners();
    return static_cast<int>(
        std::count_if(shown.begin(), shown.end(), [&](const ShownBannerInfo& b) { return b.size.kind == size; }));
  }

  std::map<std::string, bool> switches{{"Banner_Ad_Active", true}, {"BigBanner_Ad_Active", true}};
  AdController* ad = nullptr;
  BannerListener* listener = nullptr;
};

TEST(AdBanners, ASwitchedOffEntryShowsNothingNotEvenThePlaceholder) {
  // The connectivity verdict is negative while the network is reachable: the one situation in
  // which an entry that is let through shows the placeholder instead of a banner.
  struct Case {
    const char* name;
    bool bannerSwitch, bigBannerSwitch, adsOn;
    void (*call)(AdController&);
    Kind kind;
    // Used twice: as the expected panel while the verdict is negative, and as the sign that the
    // entry is let through and loads once the verdict is positive.
    bool placeholder;
  };
  const Case cases[] = {
      {"Banner_Ad_Active off", false, true, true, [](AdController& c) { c.ShowBannerAd(); }, Kind::BANNER, false},
      {"BigBanner_Ad_Active off", true, false, true, [](AdController& c) { c.showNativeBannerAd(); }, Kind::NATIVE,
       false},
      {"ads switched off", true, true, false, [](AdController& c) { c.ShowBannerAd(); }, Kind::BANNER, false},
      {"ads switched off, native", true, true, false, [](AdController& c) { c.showNativeBannerAd(); }, Kind::NATIVE,
       false},
      {"ads switched off, adaptive", true, true, false, [](AdController& c) { c.ShowAdaptiveBannerAd(); },
       Kind::ADAPTIVE, false},
      {"all on", true, true, true, [](AdController& c) { c.ShowBannerAd(); }, Kind::BANNER, true},
      {"all on, native", true, true, true, [](AdController& c) { c.showNativeBannerAd(); }, Kind::NATIVE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BannerWorld w;
    w.switches["Banner_Ad_Active"] = c.bannerSwitch;
    w.switches["BigBanner_Ad_Active"] = c.bigBannerSwitch;
    // Applied after the world is built and needed for this case only; the two cases at the end of
    // the table expect ads to be on again in their own world.
    if (!c.adsOn) AdConstants::disableAds();
    AdConstants::isInternetAvaialble = false;
    c.call(*w.ad);
    w.engine.RunSeconds(kLoaded);
    EXPECT_EQ(w.BackgroundShown(c.kind), c.placeholder);
    EXPECT_FALSE(w.View(c.kind));
    // Both units are summed because none of the kinds may load here: the standard and adaptive
    // banners would count under the first, the native one under the second.
    EXPECT_EQ(w.Count(kBannerUnit, "load") + w.Count(kNativeUnit, "load"), 0);

    // Online, a switched-off entry still requests nothing.
    AdConstants::isInternetAvaialble = true;
    c.call(*w.ad);
    w.engine.RunSeconds(kLoaded);
    // The offline call loaded nothing, so the total after the second call is exactly 1 for an
    // entry that is let through and 0 for one that is switched off.
    EXPECT_EQ(w.Count(kBannerUnit, "load") + w.Count(kNativeUnit, "load"), c.placeholder ? 1 : 0);
  }
}

TEST(AdBanners, ASecondShowReusesTheViewAndReportsSuccessWithoutANewLoad) {
  struct Case {
    Kind kind;
    const char* unit;
    AdSizeKind size;
    const char* success;
  };
  for (const Case c :
       {Case{Kind::BANNER, kBannerUnit, AdSizeKind::Banner, "bannerLoadingSuccessful"},
        Case{Kind::ADAPTIVE, kBannerUnit, AdSizeKind::AnchoredAdaptive, "adaptiveBannerLoadingSuccessful"},
        Case{Kind::NATIVE, kNativeUnit, AdSizeKind::MediumRectangle, "nativeBannerShow"}}) {
    SCOPED_TRACE(BannerAdTypeName(c.kind));
    BannerWorld w;
    w.ad->ShowBannerAd(c.kind);
    // The view reports 0 x 0 until it has loaded: its panel takes the default size meanwhile.
    EXPECT_TRUE(w.BackgroundShown(c.kind));
    // A request while it loads starts no second load.
    w.ad->ShowBannerAd(c.kind);
    w.engine.RunSeconds(kLoaded);
    ASSERT_TRUE(w.View(c.kind));
    const BannerView* first = w.View(c.kind).get();
    EXPECT_EQ(w.OnScreen(c.size), 1);  // shown on arrival without a show call

    w.ad->HideBannerAd(c.kind);
    EXPECT_FALSE(w.BackgroundShown(c.kind));
    EXPECT_EQ(w.OnScreen(c.size), 0);
    w.ad->ShowBannerAd(c.kind);
    w.engine.RunSeconds(kLoaded);

    EXPECT_EQ(w.View(c.kind).get(), first);
    // An equal address alone could belong to a new view in reused memory; a load count of 1 rules
    // that out and covers the request made during loading as well.
    EXPECT_EQ(w.Count(c.unit, "load"), 1);
    EXPECT_EQ(w.OnScreen(c.size), 1);
    EXPECT_TRUE(w.BackgroundShown(c.kind));
    // Three shows give two reports: one when the view arrives and one when the loaded view is
    // shown again. The show made during loading adds none of its own.
    EXPECT_EQ(w.listener->heard, (std::vector<std::string>{c.success, c.success}));
  }
}

TEST(AdBanners, ABannerHiddenWhileItLoadsAndShownAgainIsOnScreenOnceItArrives) {
  struct Case {
    Kind kind;
    AdSizeKind size;
  };
  for (const Case c : {Case{Kind::BANNER, AdSizeKind::Banner}, Case{Kind::ADAPTIVE, AdSizeKind::AnchoredAdaptive},
                       Case{Kind::NATIVE, AdSizeKind::MediumRectangle}}) {
    SCOPED_TRACE(BannerAdTypeName(c.kind));
    BannerWorld w;
    w.ad->ShowBannerAd(c.kind);
    w.ad->HideBannerAd(c.kind);  // a screen that hides it before the load is back
    w.ad->ShowBannerAd(c.kind);  // and the next screen that shows it
    w.engine.RunSeconds(kLoaded);
    ASSERT_TRUE(w.View(c.kind));
    // A wish to hide that was remembered during loading must be cancelled by the later show; if it
    // lingered, the view would arrive hidden and this count would be 0.
    EXPECT_EQ(w.OnScreen(c.size), 1);
    EXPECT_TRUE(w.BackgroundShown(c.kind));
  }
}

TEST(AdBanners, AFailedNativeLoadLeavesNoViewAndTheNextShowAsksAgain) {
  AdsNetworkConfig network = QuickNetwork();
  // Copied from the default first, so that the fill is the only thing that differs: a new map
  // entry would otherwise start with the type's own defaults, without what QuickNetwork set, such
  // as the paid value.
  network.units[kNativeUnit] = network.defaultUnit;
  // A fill of zero makes each load of this unit fail. It is set before the world is built, which
  // takes the network by value.
  network.units[kNativeUnit].fill = 0;
  BannerWorld w(network);

  w.ad->showNativeBannerAd();
  EXPECT_TRUE(w.ad->IsNativeBannerAdAvailable());  // made, not loaded
  w.engine.RunSeconds(kLoaded);
  EXPECT_FALSE(w.ad->IsNativeBannerAdAvailable());
  EXPECT_FALSE(w.ad->IsAdmobNativeBannerAvailable());
  // The in-flight flag has to clear on failure too; left set, it would hold back the request that
  // follows.
  EXPECT_FALSE(w.ad->isNativeBannerAdBeingRequested);
  EXPECT_EQ(w.Logged("------ LOAD FAILED NATIVE BANNER AD -------"), 1);
  EXPECT_EQ(w.listener->heard, std::vector<std::string>{"nativeBannerLoadingFailed"});

  w.ad->showNativeBannerAd();
  EXPECT_EQ(w.Count(kNativeUnit, "load"), 2);
}

TEST(AdBanners, HidingAKindNeverRequestedOnlyRemovesItsBackground) {
  BannerWorld w;
  BannerBgManager& bg = w.Background();
  // Gives the three panels a size directly, without a request, so the hides below have something
  // to remove while no view exists.
  bg.SetDefaultBannerSize();
  bg.SetDefaultAdaptiveBannerSize();
  bg.SetDefaultNativeSize();

  w.ad->HideAdaptiveBannerAd();
  EXPECT_FALSE(w.BackgroundShown(Kind::ADAPTIVE));
  EXPECT_TRUE(w.BackgroundShown(Kind::BANNER));
  EXPECT_TRUE(w.BackgroundShown(Kind::NATIVE));
  w.ad->hideNativeBannerAd();
  EXPECT_FALSE(w.BackgroundShown(Kind::NATIVE));
  EXPECT_TRUE(w.BackgroundShown(Kind::BANNER));
  // Neither hide may create or load a view just to hide it: the network has recorded nothing at
  // all.
  EXPECT_TRUE(w.sdk->Records().empty());
  EXPECT_FALSE(w.ad->IsBannerAdAvailable() || w.ad->IsAdaptiveBannerAdAvailable() || w.ad->IsNativeBannerAdAvailable());
}

// The rate prompt destroys the native banner and the ads switch the standard one, both possibly
// in the middle of a load. The load must end with its object, or the kind is never asked again.
TEST(AdBanners, DestroyingAnObjectWhileItLoadsLetsTheNextRequestLoad) {
  struct Case {
    const char* name;
    const char* unit;
    const char* loadedLine;
    std::function<void(AdController&)> request, destroy;
    std::function<bool(const AdController&)> inFlight;
  };
  const Case cases[] = {
      {"rate prompt, native banner", kNativeUnit, "------ NATIVE BANNER AD LOADED -------",
       [](AdController& c) { c.showNativeBannerAd(); }, [](AdController& c) { c.PromptRateMenu(true); },
       [](const AdController& c) { return c.isNativeBannerAdBeingRequested; }},
      {"ads switched off and on, standard banner", kBannerUnit, "------ BANNER AD LOADED -------",
       [](AdController& c) { c.ShowBannerAd(); },
       [](AdController&) {
         // Off destroys the banner; on again follows at once, because the request repeated later
         // would load nothing while ads are off.
         AdConstants::disableAds();
         AdConstants::EnableAds();
       },
       [](const AdController& c) { return c.isBannerAdBeingRequested; }},
      {"game rated, standard banner", kBannerUnit, "------ BANNER AD LOADED -------",
       [](AdController& c) { c.ShowBannerAd(); }, [](AdController&) { AdConstants::userHasRatedApp(); },
       [](const AdController& c) { return c.isBannerAdBeingRequested; }},
      {"adaptive banner", kBannerUnit, "------ ADAPTIVE BANNER AD LOADED -------",
       [](AdController& c) { c.ShowAdaptiveBannerAd(); }, [](AdController& c) { c.DestroyAdatvebanner(); },
       [](const AdController& c) { return c.isAdaptiveBannerBeingRequested; }},
      {"native banner, the view only", kNativeUnit, "------ NATIVE BANNER AD LOADED -------",
       [](AdController& c) { c.showNativeBannerAd(); }, [](AdController& c) { c.DestroyAdmobNativeAd(); },
       [](const AdController& c) { return c.isNativeBannerAdBeingRequested; }},
      {"static interstitial", kStaticUnit, "------ STATIC AD LOADED -------",
       [](AdController& c) { c.RequestAndLoadStaticlAd(); }, [](AdController& c) { c.DestroyStaticAd(); },
       [](const AdController& c) { return c.isStaticAdBeingRequested; }},
      {"interstitial", kInterstitialUnit, "(------ INTERSTITIAL AD LOADED ------",
       [](AdController& c) { c.RequestAndLoadInterstitialAd(); }, [](AdController& c) { c.DestroyInterstitialAd(); },
       [](const AdController& c) { return c.isInterstitialAdBeingRequested; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BannerWorld w;
    c.request(*w.ad);
    // Without this the case could pass on a request that was refused or already finished, and the
    // destroy would have nothing to interrupt.
    ASSERT_TRUE(c.inFlight(*w.ad));
    c.destroy(*w.ad);
    // Checked before time moves on: the flag has to clear in the destroy itself, since the
    // destroyed object sends no callback that could clear it later.
    EXPECT_FALSE(c.inFlight(*w.ad));
    w.engine.RunSeconds(kLoaded);
    // The destroyed object never called back.
    EXPECT_EQ(w.Count(c.unit, "loaded"), 0);
    EXPECT_EQ(w.Logged(c.loadedLine), 0);

    c.request(*w.ad);
    w.engine.RunSeconds(kLoaded);
    EXPECT_EQ(w.Count(c.unit, "load"), 2);
    EXPECT_EQ(w.Count(c.unit, "loaded"), 1);
    EXPECT_EQ(w.Logged(c.loadedLine), 1);
    EXPECT_FALSE(c.inFlight(*w.ad));
  }
}

TEST(AdBanners, ACallbackQueuedBeforeItsViewWasDestroyedIsDropped) {
  BannerWorld w;
  w.ad->ShowBannerAd();
  // The sandbox raises after the queue's drain: the loaded callback waits for the next frame.
  for (int frame = 0; frame < 60 && w.Count(kBannerUnit, "loaded") == 0; ++frame) w.engine.RunFrame();
  ASSERT_EQ(w.Count(kBannerUnit, "loaded"), 1);
  ASSERT_GT(w.queue->Pending(), 0u);
  // Still set, because the callback that clears it has not run. Together with the pending count
  // this proves the test has reached the gap between the load and its callback.
  ASSERT_TRUE(w.ad->isBannerAdBeingRequested);

  AdConstants::disableAds();
  AdConstants::EnableAds();
  // This frame drains the queue with the view already gone, so the callback has its chance to run
  // and must leave no notification, log line or report.
  w.engine.RunFrame();
  EXPECT_TRUE(w.listener->heard.empty());
  EXPECT_EQ(w.Logged("------ BANNER AD LOADED -------"), 0);
  EXPECT_TRUE(w.AdReports().empty());

  w.ad->ShowBannerAd();
  w.engine.RunSeconds(kLoaded);
  EXPECT_FALSE(w.ad->isBannerAdBeingRequested);
  EXPECT_EQ(w.listener->heard, std::vector<std::string>{"bannerLoadingSuccessful"});
}

TEST(AdBanners, EachKindReportsItsLoadOpeningAndRevenueUnderItsOwnNames) {
  struct Case {
    Kind kind;
    const char* unit;
    std::vector<std::string> reports;  // loaded, then opened
    const char* bucket;
    const char* paidLine;
  };
  const Case cases[] = {
      {Kind::BANNER, kBannerUnit, {"BANNER", "BANNER"}, "tROASBANNER", "------ PAID EVENT BannerAd -------"},
      {Kind::ADAPTIVE,
       kBannerUnit,
       {"ADAPTIVE_BANNER", "ADAPTIVE_BANNER"},
       "tROASADAPTIVE",
       "------ PAID EVENT Adaptive BannerAd -------"},
      {Kind::NATIVE, kNativeUnit, {"NATIVE_BANNER"}, "tROASNATIVE", "------ PAID EVENT NATIVE BANNER -------"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BannerAdTypeName(c.kind));
    BannerWorld w;
    w.ad->ShowBannerAd(c.kind);
    w.engine.RunSeconds(kLoaded);
    ASSERT_TRUE(w.sdk->OpenBanner(c.unit));
    w.engine.RunSeconds(0.05);

    EXPECT_EQ(w.AdReports(), c.reports);
    EXPECT_EQ(w.Logged(c.paidLine), 1);
    // A missing key also reads as 0 here, so a different value proves that revenue was added under
    // this kind's own key. The exact amount is not checked.
    EXPECT_NE(w.engine.store().GetString(c.bucket, "0"), "0");
  }
}

// The sandbox side of the promise: from the moment Destroy returns, a view raises nothing,
// whether its outcome was still to come, decided and waiting for its thread, or its content
// was about to open.
TEST(AdsSandboxBanners, ADestroyedViewNeverCallsBack) {
  // The point at which Destroy is called: straight after Load, once the outcome is recorded but
  // not yet raised, or after the arrival callbacks have run.
  enum class Moment { Loading, Decided, Loaded };
  struct Case {
    const char* name;
    AdCallbackThread thread;
    Moment moment;
  };
  const Case cases[] = {
      {"main thread, while loading", AdCallbackThread::Main, Moment::Loading},
      {"sandbox thread, while loading", AdCallbackThread::Sandbox, Moment::Loading},
      {"sandbox thread, decided but not raised", AdCallbackThread::Sandbox, Moment::Decided},
      {"main thread, loaded before its opening", AdCallbackThread::Main, Moment::Loaded},
      {"sandbox thread, loaded before its opening", AdCallbackThread::Sandbox, Moment::Loaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.services().GetOrCreate<MainThreadQueue>();
    AdsNetworkConfig network = QuickNetwork();
    network.defaultUnit.callbackThread = c.thread;
    // The destroy in the Loaded cases comes at 0.15 s, before the opening is due, and the run of
    // 1.0 s after it ends at 1.15 s, well past it. An opening that survived the destroy would
    // therefore be counted.
    network.defaultUnit.bannerOpenAfter = 0.5;
    AdsSdkSandbox& sdk = AdsSdkSandbox::Install(engine, network);
    std::unique_ptr<BannerView> view = sdk.CreateBannerView(kBannerUnit, AdSize::Standard(), AdPosition::Bottom);
    // Counted on whichever thread raises them; read once the sandbox has settled.
    auto raised = std::make_shared<std::atomic<int>>(0);
    view->OnLoaded([raised] { ++*raised; });
    view->OnFailedToLoad([raised](const AdError&) { ++*raised; });
    view->OnOpening([raised] { ++*raised; });
    view->OnPaid([raised](const PaidImpression&) { ++*raised; });
    view->Load(AdRequest{});

    int before = 0;
    if (c.moment == Moment::Decided) {
      auto decided = [&sdk] {
        return std::any_of(sdk.Records().begin(), sdk.Records().end(),
                           [](const AdsSdkRecord& r) { return r.what == "loaded"; });
      };
      // Stops at the first frame that shows the record and does not settle the sandbox, which
      // could deliver the waiting callback. The count before the destroy stays 0 here, as it does
      // in the loading cases.
      for (int frame = 0; frame < 60 && !decided(); ++frame) engine.RunFrame();
      ASSERT_TRUE(decided());
    } else if (c.moment == Moment::Loaded) {
      engine.RunSeconds(kLoaded);
      sdk.Settle();
      before = *raised;
      ASSERT_EQ(before, 2);  // loaded, and the paid impression of its arrival
    }
    view->Destroy();
    engine.RunSeconds(1.0);
    sdk.Settle();
    EXPECT_EQ(*raised, before);
    EXPECT_TRUE(sdk.ShownBanners().empty());
    EXPECT_FALSE(view->IsLoaded());
  }
}

}  // namespace
}  // namespace zorv

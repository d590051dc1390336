/*
 * Runs the game's scenes on the engine's own clock and checks which scene is active, when it
 * arrived and which ad calls were made on the way. Most tests set store values, switches or the
 * statics of currentSceneChangeDetails and LoadingSce, start a scene and run for a known time.
 * Those statics carry the target scene and the ad request from one scene to the next, so they must
 * be set before the scene that reads them starts. Arrival times come from the recorded scene list,
 * with a few frames of tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "content/game_content.h"
#include "device/connection_manager.h"
#include "flow/current_scene_change_details.h"
#include "flow/game_splash.h"
#include "flow/level_loader.h"
#include "flow/loading_manager.h"
#include "flow/loading_sce.h"
#include "flow/loading_script.h"
#include "flow/menu_controller.h"
#include "flow/progress_keys.h"
#include "game_fixture.h"
#include "platform/services/progress_store.h"
#include "platform/services/remote_config.h"

namespace zorv::testing {
namespace {

// The unit of tolerance: a wait can end only on a frame, so an arrival is allowed to be a frame or
// two off its nominal second.
constexpr double kFrame = 1.0 / 60.0;

using SceneFlowTest = GameFixture;

// The first scene holds the ad controller; whatever its fetch does, the splash follows once
// and the splash's own timings count from there.
TEST(FirstScene, LeadsToTheSplashOnceWhateverTheFetchOrTheWebsiteListSays) {
  struct Case {
    const char* name;
    RemoteFetchOutcome outcome;
    bool noWebsites;
  };
  for (const Case& c : {Case{"pending fetch", RemoteFetchOutcome::Pending, false},
                        Case{"fetch that never ends", RemoteFetchOutcome::Never, false},
                        Case{"empty website list", RemoteFetchOutcome::Success, true}}) {
    SCOPED_TRACE(c.name);
    Engine engine;
    std::vector<SceneEntry> scenes;
    // The listener goes in before the first load, otherwise the opening scene would be absent from
    // the list and each index below would shift by one.
    engine.OnSceneLoaded([&](const Scene& s) { scenes.push_back({s.Name(), engine.clock().RealTime()}); });
    RegisterGameContent(engine);
    if (c.noWebsites) RegisterWebsiteSettingsData(engine.resources(), {});
    RemoteConfigScript script;
    script.outcome = c.outcome;
    // The scripted fetch has to be in place before the first scene loads, because that scene's
    // start is what meets its outcome.
    engine.services().Emplace<RemoteConfig>(engine.clock(), engine.log()).SetScript(script);
    engine.LoadScene(0);
    engine.RunSeconds(25);

    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].name, kFirstSceneName);
    EXPECT_EQ(scenes[1].name, kSplashSceneName);
    EXPECT_EQ(scenes[2].name, "Loading");
    // Measured from the splash's arrival rather than from zero, so the time spent in the first
    // scene does not count against the seven seconds.
    EXPECT_NEAR(scenes[2].time - scenes[1].time, 7.0, 2 * kFrame);
    EXPECT_EQ(
        std::count_if(scenes.begin(), scenes.end(), [](const SceneEntry& e) { return e.name == kSplashSceneName; }), 1);
  }
}

// Seven seconds of splash and six of loading put the menu at about 13 s, so a run of 14 s sees it
// arrive. The six-second wait belongs to the first visit; firstOpen is false afterwards, which is
// what makes later visits take nine.
TEST_F(SceneFlowTest, ColdStartSplashThenSixSecondLoadingThenMenu) {
  switches["LevelsButtonAd"] = true;  // no interstitial on the first visit, whatever the switches say
  currentSceneChangeDetails::ShowAd = true;
  auto& ad = AddAdController();
  std::vector<std::string> callsBeforeMenu;
  // The calls are copied at the moment the menu loads, because the menu adds start-up calls of its
  // own during the second that is left to run.
  engine.OnSceneLoaded([&](const Scene& scene) {
    if (scene.Name() == "MainMenu") callsBeforeMenu = ad.calls;
  });
  Start(kSplashSceneName);
  RunSeconds(14);

  ASSERT_GE(scenes.size(), 3u);
  EXPECT_EQ(scenes[0].name, kSplashSceneName);
  EXPECT_NEAR(scenes[0].time, 0.0, 1e-9);
  EXPECT_EQ(scenes[1].name, "Loading");
  EXPECT_NEAR(scenes[1].time, 7.0, 2 * kFrame);
  EXPECT_EQ(scenes[2].name, "MainMenu");
  EXPECT_NEAR(scenes[2].time - scenes[1].time, 6.0, 2 * kFrame);
  EXPECT_FALSE(currentSceneChangeDetails::firstOpen);

  std::vector<std::string> expected{"CheckMyInternet", "RequestAppOpenAtStartOfGame", "hideNativeBannerAd"};
  EXPECT_EQ(callsBeforeMenu, expected);  // the app-open switch is off, and no banner or interstitial calls
  EXPECT_TRUE(currentSceneChangeDetails::ShowAd) << "only a later visit uses the request";
}

TEST_F(SceneFlowTest, LaterVisitWaitsNineSecondsAndShowsTheInterstitialOnce) {
  auto& ad = AddAdController();
  currentSceneChangeDetails::firstOpen = false;
  switches["LevelsButtonAd"] = true;
  Start("MainMenu");
  // One frame lets the menu start up, so that its ad calls can be cleared and the list below holds
  // just those made by leaving it.
  engine.RunFrame();
  ad.calls.clear();  // the menu's own start-up calls
  auto* menu = engine.FindObjectOfType<MenuController>();
  ASSERT_NE(menu, nullptr);
  menu->gotoGamePlay();
  RunSeconds(0.1);
  ASSERT_EQ(Active(), "Loading");
  double arrived = scenes.back().time;
  EXPECT_EQ(ad.calls, (std::vector<std::string>{"showNativeBannerAd", "HideBannerAd", "ShowAd(INTERSTITIAL)"}));
  // The request is used up on arrival, which is why the interstitial comes once per request and
  // not on each later visit.
  EXPECT_FALSE(currentSceneChangeDetails::ShowAd);

  // Loading arrives a little after the button call, so 0.1 + 8.9 s ends just short of nine seconds
  // in the scene. The extra 0.2 s then carries it over.
  RunSeconds(8.9);
  EXPECT_EQ(Active(), "Loading");
  RunSeconds(0.2);
  ASSERT_EQ(Active(), "GamePlay 3-New");
  EXPECT_NEAR(scenes.back().time - arrived, 9.0, 2 * kFrame);
  // The last call comes from the gameplay scene starting up, not from the loading scene. The
  // loading scene's own hideNativeBannerAd comes earlier, so it is searched for instead of being
  // expected at the end.
  EXPECT_EQ(ad.calls.back(), "HideBannerAd(NATIVE)");
  EXPECT_NE(std::find(ad.calls.begin(), ad.calls.end(), "hideNativeBannerAd"), ad.calls.end());

  // A second trip without the switch shows no interstitial.
  switches["LevelsButtonAd"] = false;
  ad.calls.clear();
  // This trip sets the target and loads the scene directly, without the menu's gotoGamePlay.
  currentSceneChangeDetails::sceneName = "GamePlay 3-New";
  engine.LoadScene("Loading");
  RunSeconds(9.2);
  EXPECT_EQ(Active(), "GamePlay 3-New");
  EXPECT_EQ(std::count(ad.calls.begin(), ad.calls.end(), "ShowAd(INTERSTITIAL)"), 0);
}

TEST_F(SceneFlowTest, WithoutAdControllerTheFlowGoesOn) {
  Start(kSplashSceneName);
  RunSeconds(13.2);
  ASSERT_EQ(Active(), "MainMenu");
  // An interstitial is requested while there is no controller to show it. The loading scene must
  // still finish its nine seconds and move on.
  currentSceneChangeDetails::ShowAd = true;
  auto* menu = engine.FindObjectOfType<MenuController>();
  ASSERT_NE(menu, nullptr);  // a static left over from another case must fail here, not crash the binary
  menu->gotoGamePlay();
  RunSeconds(9.2);
  EXPECT_EQ(Active(), "GamePlay 3-New");
}

// The stored level counts from zero and the object's name is "level0" plus the number from one, so
// 3 gives level04 and 9 gives level010, not level10. Mode 2 creates its level without the log
// line, and mode 3 creates nothing.
TEST_F(SceneFlowTest, LevelLoaderCreatesEnvironmentAndChosenLevel) {
  struct Case {
    int mode;
    int selected;
    const char* level;  // nullptr: nothing created
    bool logsLevel;
  };
  for (const Case& c : {Case{1, 0, "level01", true}, Case{1, 3, "level04", true}, Case{1, 9, "level010", true},
                        Case{2, 4, "level05", false}, Case{3, 0, nullptr, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.selected));
    engine.store().SetInt(keys::kMode, c.mode);
    engine.store().SetInt(keys::kSelectedLevel, c.selected);
    logLines.clear();
    std::size_t unloads = engine.resources().UnloadCount();
    Start("GamePlay 3-New");
    // The mode 3 case comes last, after four cases that created Desert2, so it also shows that a
    // new start leaves no environment behind from the previous one.
    EXPECT_EQ(engine.FindObject("Desert2") != nullptr, c.level != nullptr);
    if (c.level) {
      GameObject* level = engine.FindObject(c.level);
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->scene(), engine.ActiveScene());
    }
    EXPECT_EQ(Logged("lEVEL NO  " + std::to_string(c.selected + 1)), c.logsLevel);
    // One unload of unused resources per start, even when no level was created.
    EXPECT_EQ(engine.resources().UnloadCount(), unloads + 1);
  }
}

TEST_F(SceneFlowTest, LevelLoaderChecksConnectivityEveryFourthLevel) {
  auto& ad = AddAdController();
  // The rule works on the stored zero-based value: 4 and 8 are checked, 7 (the eighth level) is
  // not, and 0 is left out although it divides by four.
  for (int selected : {0, 1, 4, 7, 8}) {
    SCOPED_TRACE(selected);
    ad.calls.clear();
    engine.store().SetInt(keys::kSelectedLevel, selected);
    Start("GamePlay 3-New");
    engine.RunFrame();
    bool checks = selected == 4 || selected == 8;
    std::vector<std::string> expected;
    if (checks) expected.push_back("CheckMyInternet");
    expected.push_back("ShowBannerAd");
    expected.push_back("HideBannerAd(NATIVE)");
    EXPECT_EQ(ad.calls, expected);
  }
}

TEST_F(SceneFlowTest, LeavingTheLoadingSceneDropsItsWait) {
  Start(kSplashSceneName);
  // Half a second into the six-second wait. Had the wait outlived its scene, it would have loaded
  // the menu about 5.5 s later, well inside the ten seconds run below.
  RunSeconds(7.5);
  ASSERT_EQ(Active(), "Loading");
  Start("GamePlay 3-New");  // the loading scene's sequence goes with its object
  RunSeconds(10);
  EXPECT_EQ(Active(), "GamePlay 3-New");
  EXPECT_EQ(engine.scheduler().Count(), 0u);
}

TEST_F(SceneFlowTest, MusicStartsInTheLoadingSceneAtTheStoredVolume) {
  engine.store().SetFloat(keys::kMusicVolume, 0.5f);
  std::vector<EngineEvent> music;
  engine.events().AddListener([&](const EngineEvent& e) {
    if (e.type == "music") music.push_back(e);
  });
  Start(kSplashSceneName);
  // Just past the seven-second splash, so the single music event must come from the start of the
  // loading scene.
  RunSeconds(7.2);
  ASSERT_EQ(music.size(), 1u);
  // Source volume is the setting (0.5) times the clip volume (0.5).
  EXPECT_NEAR(std::get<double>(*music[0].Field("volume")), 0.25, 1e-6);
}

TEST_F(SceneFlowTest, AppOpenAdIsTriedOnTheFirstVisitOnly) {
  auto& ad = AddAdController();
  switches["FirstTime_AppOpen_Ad_Active"] = true;
  // No time is run between the two visits, so the first visit is used up when the scene starts and
  // not when its wait ends.
  Start("Loading");
  Start("Loading");
  EXPECT_EQ(std::count(ad.calls.begin(), ad.calls.end(), "ShowAppOpenAdAtFirstTimeIfAvailable"), 1);
}

// The static picks the target: true, its starting value, leads to the menu and false to gameplay.
// The runs of 2.9 and 3.1 s bracket a three-second wait.
TEST_F(SceneFlowTest, AlternativeLoadingScreenGoesWhereTheMenuSaid) {
  Start("LoadingScreen");
  RunSeconds(3.1);
  EXPECT_EQ(Active(), "MainMenu");
  LoadingSce::menuOrGamePlay = false;
  Start("LoadingScreen");
  RunSeconds(2.9);
  EXPECT_EQ(Active(), "LoadingScreen");
  RunSeconds(0.2);
  EXPECT_EQ(Active(), "GamePlay 3-New");
}

TEST_F(SceneFlowTest, BackgroundLoaderFillsItsBarAndActivates) {
  engine.AddScene("ProgressDemo", [](Engine& e) {
    auto& bar = e.CreateObject("bar").AddComponent<Slider>();
    auto& mgr = e.CreateObject("mgr").AddComponent<LoadingManager>();
    mgr.LevelName = "MainMenu";
    mgr.loadingSlider = bar.HandleAs<Slider>();
  });
  Start("ProgressDemo");
  auto* bar = engine.FindObject("bar")->GetComponent<Slider>();
  // As 0.9 is already above the 0.8 threshold, the frame after this one may activate the scene.
  // The bar therefore stops at 0.9 and is not seen full.
  engine.RunFrame();  // the load reports 0.9 and is held
  EXPECT_EQ(Active(), "ProgressDemo");
  EXPECT_NEAR(bar->Value(), 0.9f, 1e-6);
  engine.RunFrame();  // allowed after progress passed 0.8
  EXPECT_EQ(Active(), "MainMenu");
}

// Nothing fades until LoadingTranspaernt is called. From then on alpha drops by 0.1 a second, so
// 20 s takes off 2.0 and leaves -1, with no stop at zero.
TEST_F(SceneFlowTest, FadingImageLosesAlphaWithoutBound) {
  engine.AddScene("Fade", [](Engine& e) {
    auto& img = e.CreateObject("img").AddComponent<Image>();
    e.CreateObject("fader").AddComponent<LoadingScript>().Loading = img.HandleAs<Image>();
  });
  Start("Fade");
  auto* img = engine.FindObject("img")->GetComponent<Image>();
  auto* fader = engine.FindObject("fader")->GetComponent<LoadingScript>();
  RunSeconds(1);
  EXPECT_FLOAT_EQ(img->color.a, 1.0f);
  fader->LoadingTranspaernt();
  RunSeconds(20);
  EXPECT_NEAR(img->color.a, 1.0f - 2.0f, 0.01f);
}

// No length was registered for this video, so it counts as over at once: three frames are enough
// to reach Main_Menu, yet the name is still recorded as played.
TEST_F(SceneFlowTest, VideoSplashPlaysThenLoadsMainMenuScene) {
  engine.AddScene("Video",
                  [](Engine& e) { e.CreateObject("splash").AddComponent<GameSplash>().videoName = "intro.mp4"; });
  Start("Video");
  RunSeconds(0.05);
  EXPECT_EQ(engine.application().PlayedVideos(), std::vector<std::string>{"intro.mp4"});
  EXPECT_EQ(Active(), "Main_Menu");
}

TEST_F(SceneFlowTest, VideoSplashWaitsForTheWholeVideoBeforeLoadingMainMenu) {
  struct Case {
    const char* video;
    double length;  // what the build holds for it; 0 when it has no such video
  };
  for (const Case& c : {Case{"intro.mp4", 5.0}, Case{"", 0.0}, Case{"missing.mp4", 0.0}}) {
    SCOPED_TRACE(c.video);
    if (c.length > 0) engine.application().AddVideo(c.video, c.length);
    const std::string scene = std::string("Splash ") + c.video;
    // The name is captured by value because the engine keeps the builder after this pass of the
    // loop has ended.
    engine.AddScene(scene, [video = std::string(c.video)](Engine& e) {
      e.CreateObject("splash").AddComponent<GameSplash>().videoName = video;
    });
    Start(scene);
    // The loop below gives up after ten seconds, so a splash that hangs fails the assertion
    // instead of blocking the run. The longest video, five seconds, fits well within that.
    const double started = engine.clock().RealTime();
    while (Active() != "Main_Menu" && engine.clock().RealTime() - started < 10) engine.RunFrame();
    ASSERT_EQ(Active(), "Main_Menu");
    const double shown = scenes.back().time - started;
    // The splash adds 0.01 s to the video's length, and frames round that up. For the five-second
    // video the window is 5.01 to about 5.09 s; with no video it is 0.01 to about 0.09 s.
    EXPECT_GE(shown, c.length + 0.01);
    EXPECT_LE(shown, c.length + 0.01 + 5 * kFrame);
    RunSeconds(2);  // "Main_Menu" goes on to the alternative menu; let it settle
    ASSERT_FALSE(engine.HasPendingLoad());
  }
}

TEST_F(SceneFlowTest, ALoadingVisitToASceneNotInTheBuildLogsAndGoesOnToTheMainMenu) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first visit" : "later visit");
    currentSceneChangeDetails::firstOpen = first;
    currentSceneChangeDetails::sceneName = "GamePlay 4-Old";
    // Cleared on each pass, so the message found below belongs to this visit and not to the one
    // before.
    logLines.clear();
    Start("Loading");
    // The missing scene is discovered when the wait ends, so each visit is run 0.2 s past its own
    // length: six seconds first, nine later.
    RunSeconds(first ? 6.2 : 9.2);
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_TRUE(Logged("Scene 'GamePlay 4-Old' couldn't be loaded because it is not in the build list"));
  }
}

TEST_F(SceneFlowTest, StaticsStartAgainWithANewProcess) {
  // This test's engine is a new process: whatever an earlier test left is gone.
  EXPECT_EQ(currentSceneChangeDetails::sceneName, "MainMenu");
  EXPECT_FALSE(currentSceneChangeDetails::ShowAd);
  EXPECT_TRUE(currentSceneChangeDetails::firstOpen);
  EXPECT_FALSE(currentSceneChangeDetails::GotoModesFromGameplay);
  EXPECT_TRUE(LoadingSce::menuOrGamePlay);
  // Leaves a changed static behind. If the tests are repeated in one process, the first check
  // above fails unless the fixture has put the value back.
  currentSceneChangeDetails::sceneName = "elsewhere";
}

}  // namespace
}  // namespace zorv::testing

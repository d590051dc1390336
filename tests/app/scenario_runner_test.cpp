/*
 * Runs short scenario scripts against a live GameSession and compares the runner's verdict, down
 * to the exact failure text. A test fills SessionSettings with a function that registers scenes,
 * builds the session and starts it; RunScript then parses the text and hands the steps to a
 * ScenarioRunner. The session must be started before a script runs, and it carries its scene,
 * clock and log from one script to the next, so table-driven tests build a new one per row. An
 * empty message means the script passed.
 */
#include "app/scenario_runner.h"

#include <gtest/gtest.h>

#include "app/game_session.h"
#include "gameplay/on_click_hold_button.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/progress_store.h"
#include "platform/world/overlay.h"
#include "platform/world/ui.h"
#include "test_scenes.h"

namespace zorv {
namespace {

// The limit defaults to infinity, so a script ends by its own steps, a failed check or a quit; the
// time limit test passes a finite value.
SessionSettings TestSettings(double timeLimit = std::numeric_limits<double>::infinity()) {
  SessionSettings s;
  s.content = testing::RegisterTestScenes;
  s.timeLimit = timeLimit;
  return s;
}

struct Case {
  const char* script;
  const char* failure;  // empty: the script passes
};

// Uses EXPECT for the parse because the fatal ASSERT macros do not work in a function that returns
// a value; after a parse error the test is marked failed, yet the steps that were read still run.
// The runner is new on each call while the session is the caller's, so a second call carries on in
// the same game with line numbers starting again at 1.
RunOutcome RunScript(GameSession& session, const char* script) {
  ScenarioParse parsed = ParseScenario(script, "t.scn");
  EXPECT_TRUE(parsed.Ok()) << (parsed.errors.empty() ? "" : parsed.errors.front());
  ScenarioRunner runner(session);
  return runner.Run(parsed.scenario);
}

TEST(ScenarioRunner, ChecksWhatTheGameShows) {
  // The first row brackets the change of scene: Title still stands at 1.9 s and Level has replaced
  // it by 2.1 s. The float rows bracket the tolerance: 0.33333 passes for 0.3333, a gap of
  // 0.00003, while 0.5 against 0.5002, a gap of 0.0002, fails. Types must match too, so int 5 does
  // not satisfy string 5.
  const Case cases[] = {
      {"expect scene Title\nwait 1.9\nexpect scene Title\nwait 0.2\nexpect scene Level", ""},
      {"expect scene Level", "t.scn:1: expected scene Level, got Title"},
      {"expect shown MenuPnl\nexpect hidden SettingsPanel\nexpect shown PlayBtn", ""},
      {"expect shown SettingsPanel", "t.scn:1: expected SettingsPanel shown, got it hidden"},
      {"expect hidden MenuPnl", "t.scn:1: expected MenuPnl hidden, got it shown"},
      {"expect shown Nobody", "t.scn:1: expected Nobody shown, got no object of that name"},
      {"expect hidden Nobody", "t.scn:1: expected Nobody hidden, got no object of that name"},
      {"expect text TitleText Zorv", ""},
      {"expect text TitleText \"Zorv 2\"", "t.scn:1: expected text \"Zorv 2\" on TitleText, got \"Zorv\""},
      {"expect text MenuPnl Zorv", "t.scn:1: expected text \"Zorv\" on MenuPnl, got an object without a Text"},
      {"set int Coins 5\nexpect int Coins 5\nexpect int Coins 6", "t.scn:3: expected Coins = int 6, got int 5"},
      {"set int Coins 5\nexpect string Coins 5", "t.scn:2: expected Coins = string \"5\", got int 5"},
      {"set float Volume 0.33333\nexpect float Volume 0.3333", ""},
      {"set float Volume 0.5\nexpect float Volume 0.5002", "t.scn:2: expected Volume = float 0.5002, got float 0.5"},
      {"expect int Missing 0", "t.scn:1: expected Missing = int 0, got no value"},
      {"expect log \"Title ready\"\nexpect no log crash", ""},
      {"expect log crash", "t.scn:1: expected a log line containing \"crash\", got none in 1 lines"},
      {"expect no log ready", "t.scn:1: expected no log line containing \"ready\", got \"Title ready\" at 0.00 s"},
      {"pause on\nexpect log paused\npause off\nexpect log resumed", ""},
      {"expect timescale 1\npress slowMotion\nexpect timescale 0.5\nexpect timescale 1",
       "t.scn:4: expected timescale 1, got 0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    GameSession session(TestSettings());
    ASSERT_FALSE(session.Start());
    RunOutcome outcome = RunScript(session, c.script);
    EXPECT_EQ(outcome.message, c.failure);
    // *c.failure reads the first character, which is the terminating zero for an empty string:
    // passing rows want exit code 0, the others 1.
    EXPECT_EQ(outcome.exitCode, *c.failure ? 1 : 0);
  }
}

TEST(ScenarioRunner, PressesAndSlidesOnlyWhatAPlayerCouldReach) {
  // A press is matched by operation and argument: the menu offers gotoLevelSelection(1), so asking
  // for 2 is refused and the message lists what could be pressed. The slider rows keep three
  // refusals apart: an object that is hidden, one without a Slider, and a name no object has.
  const Case cases[] = {
      {"press gotoLevelSelection 1\nframes 1\nexpect scene Level\nexpect text LevelText \"Level 1\"", ""},
      {"press gotoLevelSelection 2",
       "t.scn:1: expected a pressable button calling gotoLevelSelection(2), got only gotoLevelSelection(1), "
       "slowMotion(), quitGame()"},
      {"press closeSettings",
       "t.scn:1: expected a pressable button named closeSettings or calling closeSettings(), got only "
       "gotoLevelSelection(1), slowMotion(), quitGame()"},
      {"press gotoLevelSelection 1\nframes 1\npress quitGame",
       "t.scn:3: expected a pressable button named quitGame or calling quitGame(), got no pressable buttons"},
      {"slide MusicSlider 0.3", "t.scn:1: expected slider MusicSlider usable, got it hidden"},
      {"slide TitleText 0.3", "t.scn:1: expected a slider TitleText, got an object without a Slider"},
      {"slide Nobody 0.3", "t.scn:1: expected a slider Nobody, got no object of that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    GameSession session(TestSettings());
    ASSERT_FALSE(session.Start());
    RunOutcome outcome = RunScript(session, c.script);
    EXPECT_EQ(outcome.message, c.failure);
  }
}

// A hold puts a finger on a button, a release lifts it (and the lift clicks); a hold button
// clicks at the press and on every frame between.
TEST(ScenarioRunner, HoldAndReleaseGiveAButtonItsPointerDownAndUp) {
  auto content = [](Engine& engine) {
    engine.AddScene("Pedals", [](Engine& e) {
      GameObject& gas = e.CreateObject("GasBtn");
      gas.AddComponent<Button>().onClick.Add("accelerate", "",
                                             [&e] { e.store().SetInt("Throttle", e.store().GetInt("Throttle") + 1); });
      // Without this component the button would behave like HornBtn, which clicks once, at the
      // release.
      gas.AddComponent<OnClickHoldButton>();
      GameObject& horn = e.CreateObject("HornBtn");
      horn.AddComponent<Button>().onClick.Add("horn", "",
                                              [&e] { e.store().SetInt("Horn", e.store().GetInt("Horn") + 1); });
      GameObject& hidden = e.CreateObject("HiddenBtn");
      hidden.AddComponent<Button>();
      hidden.SetActive(false);
      e.CreateObject("Label").AddComponent<Text>("pedals");
    });
  };
  // Throttle in the first row is 1 at the press, 4 after three held frames, 5 from the click at
  // release, and still 5 three frames later because the hold has ended. Horn has no value at all
  // until its release, not even a 0.
  const Case cases[] = {
      {"hold GasBtn\nexpect int Throttle 1\nframes 3\nexpect int Throttle 4\nrelease GasBtn\nexpect int Throttle 5\n"
       "frames 3\nexpect int Throttle 5",
       ""},
      {"hold HornBtn\nframes 3\nexpect int Horn 1", "t.scn:3: expected Horn = int 1, got no value"},
      {"hold HornBtn\nframes 3\nrelease HornBtn\nexpect int Horn 1", ""},
      {"release GasBtn", "t.scn:1: expected GasBtn held, got no hold on it"},
      {"hold GasBtn\nhold GasBtn", "t.scn:2: expected GasBtn not held, got it held already"},
      {"hold Nobody", "t.scn:1: expected a button Nobody, got no object of that name"},
      {"hold Label", "t.scn:1: expected a button Label, got an object without a Button"},
      {"hold HiddenBtn", "t.scn:1: expected button HiddenBtn pressable, got it hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SessionSettings settings = TestSettings();
    settings.content = content;
    GameSession session(std::move(settings));
    ASSERT_FALSE(session.Start());
    RunOutcome outcome = RunScript(session, c.script);
    EXPECT_EQ(outcome.message, c.failure);
  }
}

TEST(ScenarioRunner, SlidingRunsTheSlidersHandlers) {
  GameSession session(TestSettings());
  ASSERT_FALSE(session.Start());
  // The panel starts hidden and slide refuses a hidden slider, so it has to be shown before the
  // script runs. The script's 7 lies beyond the slider's range and must arrive as 1.
  session.engine().FindObject("SettingsPanel", true)->SetActive(true);
  RunOutcome outcome = RunScript(session,
                                 "slide MusicSlider 0.3\nexpect float MusicVolume 0.3\nslide MusicSlider 7\n"
                                 "expect float MusicVolume 1");
  EXPECT_EQ(outcome.message, "");
}

TEST(ScenarioRunner, AQuitEndsTheRun) {
  struct QuitCase {
    const char* script;
    const char* failure;
    // Includes the step that ended the run: 1 for the script's own quit, 4 when the fourth line is
    // the one that fails.
    std::size_t stepsRun;
  };
  const QuitCase cases[] = {
      // The script's own quit: later lines never run.
      {"quit\nexpect scene Nowhere", "", 1},
      // The game quitting: what it left behind can be checked, but time cannot move on.
      {"wait 0.5\npress quitGame\nexpect scene Title\nwait 1",
       "t.scn:4: expected the game running, got it quit at 0.50 s", 4},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.script);
    GameSession session(TestSettings());
    ASSERT_FALSE(session.Start());
    RunOutcome outcome = RunScript(session, c.script);
    EXPECT_EQ(outcome.message, c.failure);
    EXPECT_EQ(outcome.stepsRun, c.stepsRun);
    EXPECT_TRUE(session.Quit());
  }
}

TEST(ScenarioRunner, TheTimeLimitEndsTheRunCleanly) {
  GameSession session(TestSettings(1.0));
  ASSERT_FALSE(session.Start());
  // The wait is cut off at 1 s and counts as the one step run; the expectation after it would fail
  // if it were reached.
  RunOutcome outcome = RunScript(session, "wait 5\nexpect scene Nowhere");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.stoppedAtLimit);
  EXPECT_EQ(outcome.stepsRun, 1u);
  EXPECT_NEAR(session.Now(), 1.0, 1e-9);
}

TEST(ScenarioRunner, WaitsAddUpWhateverTheFrameLength) {
  SessionSettings settings = TestSettings();
  // Frames of 0.1 s do not divide a wait of 0.25 s. Rounding up each of the four waits by itself
  // would take 0.3 s apiece and end at 1.2 s instead of 1.0.
  settings.fps = 10;
  GameSession session(std::move(settings));
  ASSERT_FALSE(session.Start());
  // Each wait ends on the first frame at or after the running total: 0.3, 0.5, 0.8, 1.0.
  RunOutcome outcome = RunScript(session, "wait 0.25\nwait 0.25\nwait 0.25\nwait 0.25\nframes 2\nwait 0.05");
  EXPECT_EQ(outcome.exitCode, 0);
  // Two frames bring 1.0 to 1.2, and the last wait, due at 1.25, ends on the frame at 1.3. The
  // count is 14 because a frame at time 0 precedes the thirteen steps of 0.1 s.
  EXPECT_NEAR(session.Now(), 1.3, 1e-9);
  EXPECT_EQ(session.engine().clock().FrameCount(), 14u);
}

// A screen with an "AD" label on the overlay and a rate dialog whose rate button opens up once a
// star is chosen and stores the stars given.
class AdLabel : public Component {
  void OnOverlay() override { engine().overlay().DrawLabel(Rect{0, 0, 40, 20}, "AD"); }
};

void RegisterRateScene(Engine& engine) {
  engine.AddScene("Rate", [](Engine& e) {
    e.CreateObject("Label").AddComponent<AdLabel>();
    GameObject& dialog = e.CreateObject("NativeAndroidRateDialogMenu");
    // Shared by the star handlers and the rate handler, which run after this function has
    // returned, when a local int would be gone. It starts at 1, which would store 2 stars, so the
    // rate 1 row proves that a star was really pressed.
    auto index = std::make_shared<int>(1);
    auto& rate = dialog.AddChild("rateButton").AddComponent<Button>();
    rate.interactable = false;
    // Stars are named 0 to 4 and i is captured by value, so a handler keeps its own index: rate 4
    // needs index 3, and 3 + 1 = 4 is stored.
    for (int i = 0; i < 5; ++i)
      dialog.AddChild(std::to_string(i)).AddComponent<Button>().onClick.Add("starsClicked", "", [index, i, &rate] {
        *index = i;
        rate.interactable = true;
      });
    rate.onClick.Add("rateInStoreClicked", "", [index, &e, &dialog] {
      e.store().SetInt("Stars", *index + 1);
      // Destroys the dialog that owns the button being clicked; the rows let a frame pass before
      // they look again, and a further rate then finds no open dialog.
      e.Destroy(dialog);
    });
  });
}

TEST(ScenarioRunner, ChecksBannersAndTheOverlayAndRates) {
  const Case cases[] = {
      {"expect overlay AD", ""},
      {"expect overlay BG", "t.scn:1: expected an overlay label \"BG\", got only \"AD\""},
      {"expect banner native none\nexpect banner adaptive none", ""},
      {"expect banner banner shown", "t.scn:1: expected banner banner shown, got none"},
      {"expect banner native hidden", "t.scn:1: expected banner native hidden, got none"},
      {"rate 4\nframes 1\nexpect int Stars 4", ""},
      {"rate 1\nframes 1\nexpect int Stars 1\nrate 5", "t.scn:4: expected an open rate dialog, got none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SessionSettings settings = TestSettings();
    settings.content = RegisterRateScene;
    GameSession session(std::move(settings));
    ASSERT_FALSE(session.Start());
    RunOutcome outcome = RunScript(session, c.script);
    EXPECT_EQ(outcome.message, c.failure);
    EXPECT_EQ(outcome.exitCode, *c.failure ? 1 : 0);
  }
}

TEST(ScenarioRunner, ABannerViewIsShownOnceLoadedAndHiddenWhenHidden) {
  GameSession session(TestSettings());
  ASSERT_FALSE(session.Start());
  AdsSdkSandbox* sdk = AdsSdkSandbox::Of(session.engine());
  ASSERT_NE(sdk, nullptr);
  auto view = sdk->CreateBannerView("unit-banner", AdSize::AnchoredAdaptive(ScreenOrientation::LandscapeLeft),
                                    AdPosition::Bottom);
  // Load returns before the ad has arrived: the view reads as hidden right after it and as shown 5
  // s later.
  view->Load(AdRequest{});
  EXPECT_EQ(RunScript(session, "expect banner adaptive hidden\nwait 5\nexpect banner adaptive shown").message, "");
  view->Hide();
  EXPECT_EQ(RunScript(session, "expect banner adaptive shown").message,
            "t.scn:1: expected banner adaptive shown, got hidden");
}

// More lines than the session keeps: the log checks must still see past them.
void LogFiller(GameSession& session) {
  for (std::size_t i = 0; i < GameSession::kKeptLogLines + 10; ++i) session.engine().log().Info("filler");
}

TEST(ScenarioRunner, AScriptsLogChecksCoverTheWholeRunWhileTheSessionKeepsAWindow) {
  GameSession* running = nullptr;
  bool filled = false;
  SessionSettings settings = TestSettings();
  // The hook is stored before the session exists, so it reaches the session through running, which
  // stays null until Start has returned. The captured locals are declared before the session and
  // therefore outlive it.
  settings.beforeFrame = [&] {
    if (running && !filled && running->Now() > 0.2) {
      filled = true;  // while the script waits, after "Title ready" of the first frame
      LogFiller(*running);
    }
  };
  GameSession session(std::move(settings));
  ASSERT_FALSE(session.Start());
  running = &session;
  EXPECT_EQ(RunScript(session, "wait 0.5\nexpect log \"Title ready\"\nexpect no log ready").message,
            "t.scn:3: expected no log line containing \"ready\", got \"Title ready\" at 0.00 s");
  EXPECT_TRUE(filled);
  EXPECT_EQ(session.LogLines().size(), GameSession::kKeptLogLines);
  // One "Title ready" and ten lines more than the window make the window size plus 11; the total
  // goes on counting what the window drops.
  EXPECT_EQ(session.LogLineCount(), GameSession::kKeptLogLines + 11);
}

TEST(ScenarioRunner, ATypedLogCheckSeesEveryLineSinceThePreviousCommand) {
  GameSession session(TestSettings());
  ASSERT_FALSE(session.Start());
  ScenarioRunner runner(session);
  // Execute takes one command without a script, so its messages carry no file and line prefix. The
  // wait gives the first log check a previous command to count from.
  ASSERT_TRUE(runner.Execute(cmd::Wait{0.1}).ok);
  session.engine().log().Info("needle");
  LogFiller(session);
  EXPECT_TRUE(runner.Execute(cmd::ExpectLog{"needle", true}).ok);
  // The first check is now the previous command, so this one looks at what came after it, and the
  // kept window holds nothing but filler.
  StepOutcome gone = runner.Execute(cmd::ExpectLog{"needle", true});
  EXPECT_FALSE(gone.ok) << "older than the previous command and more lines ago than are kept";
  EXPECT_EQ(gone.message, "expected a log line containing \"needle\", got none in " +
                              std::to_string(session.LogLineCount()) + " lines");
  EXPECT_EQ(session.LogLines().size(), GameSession::kKeptLogLines);
}

}  // namespace
}  // namespace zorv

/*
 * Plays the gameplay scene in a test engine, presses its buttons or calls its HUD, and reads back
 * coins, cleared levels, visible panels, analytics events, ad calls and the time scale. Mode and
 * level enter through the progress store before the scene starts, and wins write coins and
 * progress back to it. On leaving, static fields of currentSceneChangeDetails carry the target
 * scene and the ad choice to the loading scene. The store and those fields outlive a scene, so
 * looping tests set the values they depend on again for every case. Win and fail panels appear
 * after a delay, so frames or seconds have to run before they are checked.
 */
#include "flow/game_play_hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "flow/current_scene_change_details.h"
#include "flow/level_fail.h"
#include "flow/progress_keys.h"
#include "game_fixture.h"
#include "platform/services/progress_store.h"
#include "platform/world/audio.h"

namespace zorv::testing {
namespace {

constexpr const char* kGamePlay = "GamePlay 3-New";

// References returned by Play belong to the current scene and are invalid once another scene
// starts, including through a second Play.
class GamePlayHudTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    currentSceneChangeDetails::firstOpen = false;  // loading visits from gameplay are the later, 9-second kind
  }

  // Enters the gameplay scene with the given mode and level; the level has started.
  GamePlayHud& Play(int mode, int level) {
    // Both values must be stored before Start, because the level reads them as it begins and names
    // its events after them.
    engine.store().SetInt(keys::kMode, mode);
    engine.store().SetInt(keys::kSelectedLevel, level);
    Start(kGamePlay);
    engine.RunFrame();
    auto* hud = engine.FindObjectOfType<GamePlayHud>();
    EXPECT_NE(hud, nullptr);
    return *hud;
  }

  [[nodiscard]] bool Shown(std::string_view name) const {
    // The true argument also finds inactive objects, so a hidden panel gives false while a
    // misspelled name is reported as a failure.
    GameObject* o = engine.FindObject(name, true);
    EXPECT_NE(o, nullptr) << name;
    return o && o->ActiveInHierarchy();
  }
  [[nodiscard]] std::string TextOf(std::string_view name) const {
    GameObject* o = engine.FindObject(name, true);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    // A missing object or text is recorded as a failure and read as an empty string, so the test
    // goes on without touching a null pointer.
    EXPECT_NE(t, nullptr) << name;
    return t ? t->text : std::string();
  }
  [[nodiscard]] int Coins() { return engine.store().GetInt(keys::kCoins); }

  // Presses the pressable button whose click list runs `op`, as a player would.
  void Press(const std::string& op) {
    // Several panels can hold a button for the same operation, such as going home; being pressable
    // singles out one the player could reach now.
    for (Button* b : engine.FindObjectsOfType<Button>())
      if (b->Pressable() && b->onClick.Has(op, "")) {
        b->Press();
        // Stops after one press, so a second matching button cannot run the operation again.
        return;
      }
    ADD_FAILURE() << "no pressable button runs " << op;
  }

  [[nodiscard]] static long Count(const std::vector<std::string>& list, const std::string& item) {
    return std::count(list.begin(), list.end(), item);
  }
  // Looks at any position in the recorded events, and gives false while there is no analytics
  // recorder.
  [[nodiscard]] bool Sent(const std::string& event) const { return analytics && Count(analytics->events, event) > 0; }

  AudioSource& AddSource(const char* name) {
    auto& src = engine.CreateObject(name).AddComponent<AudioSource>();
    src.clip = MakeClip(name, 100);
    // A looping clip cannot end by itself, so a source that stops was stopped by the code being
    // tested.
    src.loop = true;
    return src;
  }
};

// The win works in two stages: coins are paid inside the call, while the event, the panel and the
// progress follow on the next frame.
TEST_F(GamePlayHudTest, WinPaysAndOpensTheNextLevelOnlyWhenTheNewestLevelIsWon) {
  struct Case {
    int mode, level, cleared;
    bool levelCompleteAd;
    int clearedAfter;
  };
  auto& ad = AddAdController();
  // Levels count from 0, so the newest open level has the same number as the cleared count.
  // Winning level 3 with 3 cleared gives 4, while replaying level 1 with 3 cleared leaves 3.
  for (const Case& c :
       {Case{1, 3, 3, false, 4}, Case{1, 1, 3, true, 3}, Case{2, 0, 0, false, 1}, Case{1, 8, 8, false, 9}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    // Every case starts from 250 coins, so one reward of 1000 makes 1250.
    engine.store().SetInt(keys::kCoins, 250);
    engine.store().SetInt(keys::ClearLevelsMode(c.mode), c.cleared);
    switches["LevelCompleteAd"] = c.levelCompleteAd;
    GamePlayHud& hud = Play(c.mode, c.level);
    const std::string prefix = "Mode_" + std::to_string(c.mode) + "_Level_" + std::to_string(c.level);
    EXPECT_TRUE(Sent(prefix + "_Start"));
    // Drops the ad calls made while the level was starting, so the list compared below holds just
    // those of the win.
    ad.calls.clear();

    hud.ShowLevelCompleteDialog();
    EXPECT_EQ(Coins(), 1250);
    EXPECT_EQ(TextOf("LevelWinReward"), "1000");
    EXPECT_FALSE(Sent(prefix + "_Win")) << "the event waits one frame";
    EXPECT_FALSE(Shown("LevelComplete"));

    engine.RunFrame();
    EXPECT_TRUE(Sent(prefix + "_Win"));
    EXPECT_TRUE(Shown("LevelComplete"));
    EXPECT_EQ(engine.store().GetInt(keys::ClearLevelsMode(c.mode)), c.clearedAfter);
    EXPECT_EQ(hud.unlockedLevel, c.clearedAfter);
    // The order matters: the native banner is requested before the plain one is hidden, and the
    // interstitial comes last if its switch is on.
    std::vector<std::string> expected{"showNativeBannerAd", "HideBannerAd(BANNER)"};
    if (c.levelCompleteAd) expected.push_back("ShowAd(INTERSTITIAL)");
    EXPECT_EQ(ad.calls, expected);
    // Checked again after the frame, to show that the delayed stage does not pay a second time.
    EXPECT_EQ(Coins(), 1250);
    EXPECT_EQ(Active(), kGamePlay);
  }
}

// Level 9 is the last of its mode, so the win still pays and sends its event but heads for the
// menu instead of opening a panel.
TEST_F(GamePlayHudTest, TenthLevelWinGoesHomeThroughLoadingWithoutPanelOrProgress) {
  struct Case {
    int mode;
    bool homeButtonAd;
    bool gotoModes;
  };
  AddAdController();
  // Modes 1 and 2 ask the menu to open at the modes, mode 3 does not; the ad flag follows the
  // switch.
  for (const Case& c : {Case{1, true, true}, Case{2, false, true}, Case{3, false, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    engine.store().SetInt(keys::kCoins, 0);
    // Level and cleared count are both 9, which on an earlier level would raise the count; here it
    // has to stay 9.
    engine.store().SetInt(keys::ClearLevelsMode(c.mode), 9);
    switches["HomeButtonAd"] = c.homeButtonAd;
    currentSceneChangeDetails::ShowAd = false;
    // Starts at the opposite of the expected value, so a win that left the field alone would fail
    // the check.
    currentSceneChangeDetails::GotoModesFromGameplay = !c.gotoModes;
    currentSceneChangeDetails::sceneName = kGamePlay;
    GamePlayHud& hud = Play(c.mode, 9);

    hud.ShowLevelCompleteDialog();
    engine.RunFrame();
    EXPECT_EQ(Coins(), 1000);
    EXPECT_TRUE(Sent("Mode_" + std::to_string(c.mode) + "_Level_9_Win"));
    EXPECT_FALSE(Shown("LevelComplete"));
    EXPECT_EQ(engine.store().GetInt(keys::ClearLevelsMode(c.mode)), 9);
    EXPECT_EQ(currentSceneChangeDetails::sceneName, "MainMenu");
    EXPECT_EQ(currentSceneChangeDetails::GotoModesFromGameplay, c.gotoModes);
    EXPECT_EQ(currentSceneChangeDetails::ShowAd, c.homeButtonAd);

    engine.RunFrame();
    EXPECT_EQ(Active(), "Loading");
    // The loading scene waits nine seconds on these visits; the extra 0.2 carries the run past the
    // change.
    RunSeconds(9.2);
    EXPECT_EQ(Active(), "MainMenu");
  }
}

TEST_F(GamePlayHudTest, WinRewardsAtTheBalancesLimitStayThere) {
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  AddAdController();
  // Adding 1000 lands exactly on the limit, one above it, and far above it; each must end at the
  // limit without wrapping to a negative number.
  for (const int before : {kMax - 1000, kMax - 999, kMax}) {
    SCOPED_TRACE(before);
    engine.store().SetInt(keys::kCoins, before);
    GamePlayHud& hud = Play(1, 0);
    hud.ShowLevelCompleteDialog();
    engine.RunFrame();
    EXPECT_EQ(Coins(), kMax);
    Press("TwoXreward");
    // A granted ad would add another 1000 to a balance that is already full.
    hud.GiveRewardInGamePlayAfterAd(true);
    EXPECT_EQ(Coins(), kMax) << "the doubled reward too";
  }
  // The next-level counter is held at its limit too.
  GamePlayHud& hud = Play(1, 0);
  // Set after the level has started, so it is the increment in OnNextPressed that meets the limit
  // and not the loading of a level.
  engine.store().SetInt(keys::kSelectedLevel, kMax);
  hud.OnNextPressed();
  EXPECT_EQ(engine.store().GetInt(keys::kSelectedLevel), kMax);
}

// Reward2x is the open request: pressing the button sets it, and any answer clears it, so an
// answer without a request pays nothing.
TEST_F(GamePlayHudTest, DoubledRewardIsPaidOncePerAcceptedRequest) {
  auto& ad = AddAdController();
  engine.store().SetInt(keys::kCoins, 0);
  GamePlayHud& hud = Play(1, 0);
  hud.ShowLevelCompleteDialog();
  engine.RunFrame();
  ASSERT_EQ(Coins(), 1000);
  auto* button = engine.FindObject("TwoXRewardButton", true)->GetComponent<Button>();

  hud.GiveRewardInGamePlayAfterAd(true);
  EXPECT_EQ(Coins(), 1000) << "no request was made";

  ad.calls.clear();
  Press("TwoXreward");
  EXPECT_TRUE(hud.Reward2x);
  EXPECT_EQ(ad.RewardConfirmationText, "Are You Sure You Want To Watch Reward Video Ad? \n To Double Your Reward");
  EXPECT_EQ(ad.calls, (std::vector<std::string>{"ShowAd(REWARDED_INTERSTITIAL)"}));
  // A refusal closes the request without paying and leaves the button usable.
  hud.GiveRewardInGamePlayAfterAd(false);
  EXPECT_FALSE(hud.Reward2x);
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(TextOf("LevelWinReward"), "1000");
  EXPECT_TRUE(button->Pressable()) << "a refused ad may be tried again";

  Press("TwoXreward");
  hud.GiveRewardInGamePlayAfterAd(true);
  // The first answer used up the request, so this repeat adds nothing: 1000 + 1000 = 2000, not
  // 3000.
  hud.GiveRewardInGamePlayAfterAd(true);
  EXPECT_EQ(Coins(), 2000);
  EXPECT_EQ(TextOf("LevelWinReward"), "2000");
  EXPECT_FALSE(button->interactable);
  // After the payment the button refuses presses, so a second doubling cannot be requested for the
  // same win.
  EXPECT_FALSE(button->Press());
}

TEST_F(GamePlayHudTest, FreePlayInterstitialComesOncePerMinuteOfScaledTime) {
  auto& ad = AddAdController();
  switches["FreeplayAd_AfterTimer_Interstitial_Ad_Active"] = true;
  // Mode 1 runs no countdown even with the switch on. The reference is dead after the next Play.
  GamePlayHud& menuLevel = Play(1, 0);
  EXPECT_FALSE(menuLevel.AdtimerIsRunning);
  EXPECT_FALSE(Shown("FreeplayTimereAd"));

  GamePlayHud& hud = Play(2, 0);
  EXPECT_TRUE(hud.AdtimerIsRunning);
  EXPECT_TRUE(Shown("FreeplayTimereAd"));
  EXPECT_EQ(TextOf("AdMinuteText"), "0");
  // The first frame has already taken a little off 60, and the fraction is cut: 59.9 shows as 59.
  EXPECT_EQ(TextOf("AdSecondText"), "59");
  ad.calls.clear();
  const std::string interstitial = "ShowAd(INTERSTITIAL)";

  // Stops just short of the 60-second mark; the next 0.4 seconds cross it.
  RunSeconds(59.8);
  EXPECT_EQ(Count(ad.calls, interstitial), 0);
  RunSeconds(0.4);
  EXPECT_EQ(Count(ad.calls, interstitial), 1);
  EXPECT_GT(hud.timeToShowAd, 59.5f) << "the countdown starts again at 60";
  // Counted from the restart, 59.5 seconds plus the little already elapsed is still under 60, and
  // the 0.6 below passes it.
  RunSeconds(59.5);
  EXPECT_EQ(Count(ad.calls, interstitial), 1);
  RunSeconds(0.6);
  EXPECT_EQ(Count(ad.calls, interstitial), 2);

  // Turned off in the middle of a level, which shows that the switch is read when the countdown
  // ends and not at the start.
  switches["FreeplayAd_AfterTimer_Interstitial_Ad_Active"] = false;
  RunSeconds(60.2);
  EXPECT_EQ(Count(ad.calls, interstitial), 2);
  EXPECT_GT(hud.timeToShowAd, 59.5f) << "restarted without an ad too";

  // 125.5 is 2 * 60 + 5.5, shown as 2 minutes and 5 seconds; one frame takes too little to change
  // either number.
  hud.timeToShowAd = 125.5f;
  engine.RunFrame();
  EXPECT_EQ(hud.Adminutes, 2);
  EXPECT_EQ(hud.Adseconds, 5);
  EXPECT_EQ(TextOf("AdMinuteText"), "2");
  EXPECT_EQ(TextOf("AdSecondText"), "5");
}

// A pause slows time to 0.0001 instead of stopping it, so the countdown still creeps and may even
// run out behind the panel.
TEST_F(GamePlayHudTest, FreePlayCountdownAllButStopsAndAsksForNoAdWhilePaused) {
  auto& ad = AddAdController();
  switches["FreeplayAd_AfterTimer_Interstitial_Ad_Active"] = true;
  GamePlayHud& hud = Play(2, 0);
  Press("OnPausePressed");
  float before = hud.timeToShowAd;
  RunSeconds(30);
  EXPECT_LE(hud.timeToShowAd, before);
  // Thirty seconds at that scale cost at most 30 * 0.0001 = 0.003; the further 1e-4 allows for
  // float rounding.
  EXPECT_GE(hud.timeToShowAd, before - 30 * GamePlayHud::kPausedTimeScale - 1e-4);

  // Let it run out while the pause panel is up: one paused frame crosses zero.
  hud.timeToShowAd = 1e-6f;
  ad.calls.clear();
  // A frame longer than 0.01 seconds, scaled by 0.0001, takes more than the 1e-6 that is left.
  engine.RunFrame();
  EXPECT_LT(hud.timeToShowAd, 0.0f);
  EXPECT_EQ(TextOf("AdMinuteText"), "0");
  EXPECT_EQ(TextOf("AdSecondText"), "0") << "the frame that crosses zero shows 0, not -1";
  // Crossing zero and restarting fall in separate frames: one leaves the value below zero, the
  // next sets it back to 60.
  engine.RunFrame();
  EXPECT_FLOAT_EQ(hud.timeToShowAd, 60.0f);
  RunSeconds(10);
  // The switch is on and the countdown has expired, yet the pause suppresses the ad.
  EXPECT_EQ(Count(ad.calls, "ShowAd(INTERSTITIAL)"), 0);
}

TEST_F(GamePlayHudTest, PauseFreezesTimeAndResumeRestartsExactlyThePlayingSources) {
  auto& ad = AddAdController();
  for (bool pauseButtonAd : {false, true}) {
    SCOPED_TRACE(pauseButtonAd ? "PauseButtonAd on" : "PauseButtonAd off");
    switches["PauseButtonAd"] = pauseButtonAd;
    Play(1, 2);
    AudioSource& playing = AddSource("engineHum");
    AudioSource& alreadyPaused = AddSource("radio");
    AudioSource& silent = AddSource("horn");
    playing.Play();
    alreadyPaused.Play();
    // Paused before the dialog opens, so the resume has to tell it apart from engineHum.
    alreadyPaused.Pause();
    ad.calls.clear();

    Press("OnPausePressed");
    // The scale is tiny but not zero, so frames still advance scaled time a little.
    EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), 0.0001);
    EXPECT_TRUE(Shown("PauseDialog"));
    EXPECT_TRUE(playing.IsPaused());
    EXPECT_TRUE(Sent("Mode_1_Level_2_Pause"));
    std::vector<std::string> expected{"showNativeBannerAd", "HideBannerAd(BANNER)"};
    if (pauseButtonAd) expected.push_back("ShowAd(INTERSTITIAL)");
    EXPECT_EQ(ad.calls, expected);

    RunSeconds(5);
    // Separates the ad calls of the resume from those of the pause.
    ad.calls.clear();
    Press("OnResumePressed");
    EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), 1.0);
    EXPECT_FALSE(Shown("PauseDialog"));
    EXPECT_TRUE(playing.IsPlaying());
    EXPECT_TRUE(alreadyPaused.IsPaused()) << "only what the pause stopped comes back";
    EXPECT_FALSE(silent.IsPlaying());
    EXPECT_TRUE(Sent("Mode_1_Level_2_Resume"));
    // Resuming reverses the swap of banners made by the pause, and no interstitial is shown.
    EXPECT_EQ(ad.calls, (std::vector<std::string>{"HideBannerAd(NATIVE)", "ShowBannerAd"}));
  }
}

TEST_F(GamePlayHudTest, RestartHomeAndNextLeaveThroughTheLoadingScene) {
  struct Case {
    const char* name;
    const char* scene;  // the scene to play in
    // A pointer to the member function lets one loop drive all three operations.
    void (GamePlayHud::*op)();
    const char* adSwitch;
    bool switchOn;
    const char* event;
    const char* target;
    int selectedAfter;
    double timeScaleAfter;
  };
  // The same builder under a second name shows that a restart returns to the scene being played
  // and not to a fixed one.
  engine.AddScene("GamePlay Copy", BuildGamePlay);
  AddAdController();
  // The expected level changes for "next" alone, from 2 to 3; the switch decides the ad flag but
  // not the destination.
  const Case cases[] = {
      {"restart", kGamePlay, &GamePlayHud::OnRestartPressed, "RestartButtonAd", true, "_Restart", kGamePlay, 2, 1},
      {"restart, switch off", kGamePlay, &GamePlayHud::OnRestartPressed, "RestartButtonAd", false, "_Restart",
       kGamePlay, 2, 1},
      {"restart elsewhere", "GamePlay Copy", &GamePlayHud::OnRestartPressed, "RestartButtonAd", false, "_Restart",
       "GamePlay Copy", 2, 1},
      {"home", kGamePlay, &GamePlayHud::OnHomePressed, "HomeButtonAd", true, "_BackToHome", "MainMenu", 2, 1},
      {"home, switch off", kGamePlay, &GamePlayHud::OnHomePressed, "HomeButtonAd", false, "_BackToHome", "MainMenu", 2,
       1},
      {"next", kGamePlay, &GamePlayHud::OnNextPressed, "NextLevelButtonAd", true, "_Next", kGamePlay, 3, 1},
      {"next, switch off", kGamePlay, &GamePlayHud::OnNextPressed, "NextLevelButtonAd", false, "_Next", kGamePlay, 3,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.store().SetInt(keys::kSelectedLevel, 2);
    engine.store().SetInt(keys::kMode, 1);
    Start(c.scene);
    engine.RunFrame();
    auto* hud = engine.FindObjectOfType<GamePlayHud>();
    ASSERT_NE(hud, nullptr);
    // Leaving from a pause makes the time scale check meaningful: it starts at 0.0001 and must be
    // back at 1.
    hud->OnPausePressed();
    currentSceneChangeDetails::ShowAd = false;
    // Preset to true, because going home has to clear it.
    currentSceneChangeDetails::GotoModesFromGameplay = true;
    currentSceneChangeDetails::sceneName = "";
    switches = {{c.adSwitch, c.switchOn}};  // read when pressed, not when the level started

    (hud->*c.op)();
    EXPECT_TRUE(Sent(std::string("Mode_1_Level_2") + c.event));
    EXPECT_EQ(currentSceneChangeDetails::sceneName, c.target);
    EXPECT_EQ(currentSceneChangeDetails::ShowAd, c.switchOn);
    EXPECT_EQ(engine.store().GetInt(keys::kSelectedLevel), c.selectedAfter);
    EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), c.timeScaleAfter);
    if (c.op == &GamePlayHud::OnHomePressed) {
      EXPECT_FALSE(currentSceneChangeDetails::GotoModesFromGameplay);
    }
    // The operation just records where to go; the loading scene is entered on the following frame.
    engine.RunFrame();
    EXPECT_EQ(Active(), "Loading");
    // Keeps a case that failed to restore the speed from slowing the cases after it.
    engine.clock().SetTimeScale(1);
  }
}

TEST_F(GamePlayHudTest, ALevelWonWhilePausedShowsItsPanelAloneAndLeavesAtFullSpeed) {
  // A null leave means that no panel appears and the win itself starts the way out, as on the
  // tenth level.
  struct Case {
    const char* name;
    int level;
    const char* leave;  // the button pressed on the level-complete panel, if any
    const char* arrival;
  };
  AddAdController();
  const Case cases[] = {{"next", 2, "OnNextPressed", kGamePlay},
                        {"home", 2, "OnHomePressed", "MainMenu"},
                        {"tenth level, straight to modes", 9, nullptr, "MainMenu"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GamePlayHud& hud = Play(1, c.level);
    AudioSource& hum = AddSource("engineHum");
    hum.Play();
    Press("OnPausePressed");
    ASSERT_TRUE(Shown("PauseDialog"));

    hud.ShowLevelCompleteDialog();
    engine.RunFrame();
    // The win must restore full speed by itself, since nobody presses resume.
    EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), 1.0);
    if (c.leave) {
      EXPECT_TRUE(Shown("LevelComplete"));
      EXPECT_FALSE(Shown("PauseDialog")) << "the win ends the pause";
      EXPECT_TRUE(hum.IsPlaying()) << "and brings back what the pause stopped";
      // The button can still be pressed here, so it is the HUD that has to ignore the pause.
      Press("OnPausePressed");
      EXPECT_FALSE(Shown("PauseDialog")) << "a won level cannot be paused over its panel";
      EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), 1.0);
      Press(c.leave);
    }
    EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), 1.0);
    engine.RunFrame();
    EXPECT_EQ(Active(), "Loading");
    // At the paused scale of 0.0001 the nine-second wait would take 90,000 seconds, so arriving in
    // 9.2 proves the speed was restored.
    RunSeconds(9.2);
    EXPECT_EQ(Active(), c.arrival) << "the loading wait runs in full-speed game time";
  }
}

// Whichever end comes first settles the level; an opposite end or a repeated win is logged and
// dropped, while a repeated fail is accepted silently.
TEST_F(GamePlayHudTest, ALevelEndsOnceTheFirstOfWinOrFailDecides) {
  struct Case {
    const char* name;
    std::vector<const char*> ends;  // "win" or "fail", in the order they arrive
    bool won;
    int ignored;  // later ends that are logged and dropped
  };
  const Case cases[] = {{"win twice", {"win", "win"}, true, 1},
                        {"fail after a win", {"win", "fail"}, true, 1},
                        {"win after a fail", {"fail", "win"}, false, 1},
                        {"win, fail, win", {"win", "fail", "win"}, true, 2},
                        {"fail twice shows the same panel", {"fail", "fail"}, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.store().SetInt(keys::kCoins, 0);
    // With 2 cleared and level 2 played, a win that counts moves progress to 3 and a dropped one
    // leaves 2.
    engine.store().SetInt(keys::ClearLevelsMode(1), 2);
    GamePlayHud& hud = Play(1, 2);
    logLines.clear();
    for (const char* end : c.ends) {
      // Compared as a string, because == on two char pointers would compare addresses and not
      // text.
      if (std::string(end) == "win") {
        hud.ShowLevelCompleteDialog();
      } else {
        hud.ShowFailedDialog();
      }
      engine.RunFrame();
    }
    // Long enough for a two-second fail wait to finish, so a fail that was wrongly accepted after
    // a win would show its panel.
    RunSeconds(2.5);
    EXPECT_EQ(Coins(), c.won ? 1000 : 0);
    EXPECT_EQ(engine.store().GetInt(keys::ClearLevelsMode(1)), c.won ? 3 : 2);
    EXPECT_EQ(Shown("LevelComplete"), c.won);
    EXPECT_EQ(Shown("LevelFail"), !c.won);
    // Both messages are added up, since a case may drop a win, a fail or neither.
    EXPECT_EQ(Count(logLines, "Level already ended, later win ignored") +
                  Count(logLines, "Level already ended, later fail ignored"),
              c.ignored);
  }
}

// Contacts at 0 and 1 second open panels at about 2 and 3 seconds; the second contact neither
// restarts nor replaces the first wait.
TEST_F(GamePlayHudTest, EveryPlayerContactWithAFailZoneStartsItsOwnTwoSecondWait) {
  AddAdController();
  engine.store().SetInt(keys::kCoins, 300);
  Play(3, 0);  // no level: only the HUD's own waits run
  auto& zone = *engine.FindObject("FailZone");
  ASSERT_NE(zone.GetComponent<LEvelFail>(), nullptr);
  auto& player = engine.CreateObject("Hero");
  player.SetTag("Player");
  // Removes the events sent at the start, so the empty check below covers the fail alone.
  analytics->events.clear();

  engine.DeliverContact(zone, ContactEvent::CollisionEnter, {player.GetHandle()});
  RunSeconds(1);
  engine.DeliverContact(zone, ContactEvent::CollisionEnter, {player.GetHandle()});
  EXPECT_EQ(engine.scheduler().Count(), 2u);
  RunSeconds(0.9);
  EXPECT_FALSE(Shown("LevelFail"));
  // Now 2.1 seconds after the first contact but 1.1 after the second, so one wait has ended and
  // one remains.
  RunSeconds(0.2);
  EXPECT_TRUE(Shown("LevelFail"));
  EXPECT_EQ(engine.scheduler().Count(), 1u);
  RunSeconds(1);
  EXPECT_TRUE(Shown("LevelFail")) << "the second wait shows the same panel again";
  EXPECT_EQ(engine.scheduler().Count(), 0u);

  // Failing this way costs no coins, changes no progress, sends no event and leaves the time scale
  // at 1.
  EXPECT_EQ(Coins(), 300);
  EXPECT_EQ(engine.store().GetInt(keys::ClearLevelsMode(1)), 0);
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), 1.0);
}

// Three tags count as the player. "PlayerCar" shows that the whole tag is compared and not its
// beginning, and the trigger case shows that entering a trigger is not a collision.
TEST_F(GamePlayHudTest, OnlyThePlayerTouchingTheZoneFailsTheLevel) {
  struct Case {
    const char* tag;
    ContactEvent event;
    bool fails;
  };
  for (const Case& c :
       {Case{"Player", ContactEvent::CollisionEnter, true}, Case{"PlayerT", ContactEvent::CollisionEnter, true},
        Case{"PlayerC", ContactEvent::CollisionEnter, true}, Case{"PlayerCar", ContactEvent::CollisionEnter, false},
        Case{"Enemy", ContactEvent::CollisionEnter, false}, Case{"Untagged", ContactEvent::CollisionEnter, false},
        Case{"Player", ContactEvent::TriggerEnter, false}}) {
    SCOPED_TRACE(c.tag);
    Play(1, 0);
    auto& body = engine.CreateObject("Body");
    body.SetTag(c.tag);
    engine.DeliverContact(*engine.FindObject("FailZone"), c.event, {body.GetHandle()});
    // Just past the two-second wait, so a panel that is still hidden means no fail was started.
    RunSeconds(2.1);
    EXPECT_EQ(Shown("LevelFail"), c.fails);
  }
}

TEST_F(GamePlayHudTest, ASceneChangeDropsPendingWinAndFailAndLeavesNothingReachable) {
  AddAdController();
  engine.AddScene("Elsewhere", [](Engine& e) { e.CreateObject("Nothing"); });
  engine.store().SetInt(keys::kCoins, 0);
  GamePlayHud& hud = Play(1, 0);
  // The HUD is destroyed with its scene, so its end is checked through a handle and not through
  // the reference.
  Handle<GamePlayHud> old = hud.HandleAs<GamePlayHud>();

  // A fail zone that outlives the level, still pointing at this HUD.
  auto& zone = engine.CreateObject("StrayZone");
  zone.AddComponent<LEvelFail>().GP = old;
  // Moves the zone out of the level, which leaves its GP handle pointing at a HUD that no longer
  // exists.
  engine.DontDestroyOnLoad(zone);
  auto& player = engine.CreateObject("Hero");
  player.SetTag("Player");
  engine.DontDestroyOnLoad(player);

  // Opens a win, a fail wait and a reward request without running a frame, so all three are
  // unfinished when the scene changes.
  hud.ShowLevelCompleteDialog();
  hud.ShowDialog();
  hud.TwoXreward();
  Start("Elsewhere");
  RunSeconds(3);

  EXPECT_FALSE(old);
  EXPECT_EQ(engine.scheduler().Count(), 0u);
  EXPECT_FALSE(Sent("Mode_1_Level_0_Win"));
  EXPECT_EQ(engine.store().GetInt(keys::ClearLevelsMode(1)), 0);
  // The 1000 was added inside ShowLevelCompleteDialog, before the scene change; the event and the
  // progress belonged to the dropped stage.
  EXPECT_EQ(Coins(), 1000) << "paid when the win started, nothing after";
  EXPECT_EQ(engine.FindObjectOfType<GameplayRewardReceiver>(true), nullptr);

  // The zone's HUD is gone, so a player's touch must start no wait.
  engine.DeliverContact(zone, ContactEvent::CollisionEnter, {player.GetHandle()});
  RunSeconds(2.5);
  EXPECT_EQ(engine.scheduler().Count(), 0u);

  // The ad controller finds whichever HUD is live when the reward arrives: the new level's
  // HUD asked for nothing, so the old request pays nothing.
  Play(1, 0);
  auto* receiver = engine.FindObjectOfType<GameplayRewardReceiver>();
  ASSERT_NE(receiver, nullptr);
  receiver->GiveRewardInGamePlayAfterAd(true);
  EXPECT_EQ(Coins(), 1000);
}

// Pausing, winning and moving on must work when no ad controller exists.
TEST_F(GamePlayHudTest, WithoutAdControllerTheLevelPlaysOn) {
  engine.store().SetInt(keys::kCoins, 0);
  GamePlayHud& hud = Play(1, 4);
  Press("OnPausePressed");
  EXPECT_DOUBLE_EQ(engine.clock().TimeScale(), 0.0001);
  Press("OnResumePressed");
  Press("ShowLevelCompleteDialog");
  engine.RunFrame();
  EXPECT_TRUE(Shown("LevelComplete"));
  Press("TwoXreward");
  // With nobody to show the ad the request is not opened, so no later answer could pay for it.
  EXPECT_FALSE(hud.Reward2x);
  EXPECT_EQ(Coins(), 1000);
  Press("OnNextPressed");
  engine.RunFrame();
  EXPECT_EQ(Active(), "Loading");
  // Level 4 was played, so next stores 5.
  EXPECT_EQ(engine.store().GetInt(keys::kSelectedLevel), 5);
}

TEST_F(GamePlayHudTest, ClickSoundGoesThroughThePersistentAudioManager) {
  // The audio manager has to exist before gameplay starts, so the HUD can find it.
  engine.AddScene("Boot", AddSoundManager);
  Start("Boot");
  std::vector<std::string> effects;
  engine.events().AddListener([&](const EngineEvent& e) {
    // std::get throws if the field holds another type, so an event of an unexpected shape fails
    // the test.
    if (e.type == "effect") effects.push_back(std::get<std::string>(*e.Field("clip")));
  });
  GamePlayHud& hud = Play(1, 0);
  EXPECT_TRUE(hud.SoundManager);
  Press("OnPausePressed");  // every HUD button clicks
  hud.PlayClickSound();
  // One click comes from the pause button and one from the direct call.
  EXPECT_EQ(effects, (std::vector<std::string>{"click_01", "click_01"}));
}

}  // namespace
}  // namespace zorv::testing

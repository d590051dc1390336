/*
 * Runs the play command in-process with given options and input, then checks its exit code, output
 * and error text. Two kinds of content are used: small test scenes through the fixture's Run, and
 * the real game when RunPlay is called without a content function. Across these tests 0 means the
 * run went well, 1 a command or expectation that failed, 2 input or files that were refused, and 3
 * progress that could not be saved. The options live in the fixture and stay set between runs of
 * one test.
 */
#include "app/play_command.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services/progress_store.h"
#include "test_scenes.h"

namespace zorv {
namespace {

// contentBuilds counts how often the scenes were registered. Zero shows that the command gave up
// before any game was set up, which an exit code alone cannot tell.
struct Result {
  int exitCode;
  std::string out;
  std::string err;
  int contentBuilds;
};

class PlayCommand : public ::testing::Test {
 protected:
  // Scripts, timelines and worlds are written here, so the folder is created at once. Every test
  // starts with a throwaway save, so a test that wants a lasting one must turn fresh off and name
  // a folder.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(::testing::TempDir()) / "zorv-play-tests" / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    options.fresh = true;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void Script(const std::string& text) {
    options.script = folder / "s.scn";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Run reads it. A second call replaces the earlier text.
    std::ofstream(options.script) << text;
  }
  Result Run(const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int builds = 0;
    // The content function stands in for the game, which keeps scene names and times small and
    // exact.
    int code = RunPlay(options, in, out, err, [&builds](Engine& e) {
      ++builds;
      testing::RegisterTestScenes(e);
    });
    return {code, out.str(), err.str(), builds};
  }

  std::filesystem::path folder;
  PlayOptions options;
};

TEST_F(PlayCommand, AFailedExpectationNamesItsLineAndExitsOne) {
  Script("expect scene Title\nwait 2.5\nexpect scene Title\n");
  Result r = Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, (folder / "s.scn").string() + ":3: expected scene Title, got Level\n");
}

TEST_F(PlayCommand, ABadLineFailsBeforeAnythingRuns) {
  std::string text;
  for (int i = 0; i < 39; ++i) text += "wait 1\n";
  Script(text + "wait forever\n");
  Result r = Run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, (folder / "s.scn").string() + ":40: 'forever' is not a number of seconds (0 or more)\n");
  EXPECT_EQ(r.contentBuilds, 0);
}

TEST_F(PlayCommand, APassingScriptExitsZeroAndRunsOnToSeconds) {
  Script("expect scene Title\nwait 1\n");
  // The script ends after 1 second, and the run then goes on to 3, which is the time the "passed"
  // line reports.
  options.seconds = 3;
  options.timeline = folder / "timeline.jsonl";
  Result r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("passed (2 of 2 commands, 3.00 s)"), std::string::npos) << r.out;
  std::ifstream timeline(options.timeline);
  std::string last, line;
  while (std::getline(timeline, line)) last = line;
  // 3 seconds at 60 frames a second are 180 steps, and the frame at time zero counts as well, so
  // the last one is 181.
  EXPECT_EQ(last, "{\"t\":3.0,\"frame\":181,\"type\":\"quit\"}");
}

TEST_F(PlayCommand, WithoutAScriptPrintsTheSummary) {
  options.seconds = 2.5;
  Result r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The wall time varies; the rest is exact.
  const std::string head = "Simulated 2.50 s (151 frames at 60 fps) in ";
  const std::string played = " s of wall time; the player bot played.\n";
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
  const std::size_t rest = r.out.find(played);
  ASSERT_NE(rest, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(rest + played.size()),
            "Saved game: none, --fresh uses an empty save thrown away at the end.\n"
            "Scenes:\n"
            "      0.00  Title\n"
            "      2.02  Level\n"
            "Progress:\n"
            "  (empty)\n"
            "Autoplay:\n"
            "  coins: 0 (+0 in this run)\n"
            "  enemies killed: 0\n"
            "  deaths: 0\n"
            "Ads:\n"
            "  STATIC: 0 requested, 0 loaded, 0 shown, 0 failed\n"
            "  INTERSTITIAL: 0 requested, 0 loaded, 0 shown, 0 failed\n"
            "  REWARDED: 0 requested, 0 loaded, 0 shown, 0 failed\n"
            "  REWARDED_INTERSTITIAL: 0 requested, 0 loaded, 0 shown, 0 failed\n"
            "  OPEN_AD: 0 requested, 0 loaded, 0 shown, 0 failed\n"
            "Rewards:\n"
            "  none\n"
            "Revenue:\n"
            "  none\n");
}

TEST_F(PlayCommand, TheSummarySaysWhereProgressWentAndWhetherAGameWasContinued) {
  options.fresh = false;
  options.saveFolder = folder / "save";
  options.seconds = 1;
  const std::string file = (options.saveFolder / "progress.sqlite").string();
  // The first pass creates the save and the second finds it, so the same options must give two
  // different endings.
  for (const char* line : {", a new saved game.\n", ", continuing the saved game there.\n"}) {
    Result r = Run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Saved game: progress saved to " + file + line), std::string::npos) << r.out;
  }
}

TEST_F(PlayCommand, InteractiveShowsWhatCanBeDoneAfterEachCommand) {
  options.interactive = true;
  Result r = Run("set int Coins 7\nexpect scene Level\nbogus\nhelp\npress PlayBtn\n");
  // The failed expectation sets the exit code to 1, and the commands that work after it do not
  // clear it.
  EXPECT_EQ(r.exitCode, 1);
  const std::string title =
      "scene: Title\n"
      "shown: MenuPnl\n"
      "  press PlayBtn                  Play\n"
      "  press SlowBtn                  slowMotion()\n"
      "  press QuitBtn                  quitGame()\n";
  const std::size_t help = r.out.find("Commands (one per line");
  ASSERT_NE(help, std::string::npos) << r.out;
  const std::size_t helpEnd = r.out.find("scene: Title", help);
  ASSERT_NE(helpEnd, std::string::npos);
  // Three listings come before the help text: at the start, after the set and after the failed
  // expect. The unknown command adds none. Coins reads "-" while the key has never been stored,
  // which is not the same as 0.
  EXPECT_EQ(r.out.substr(0, help),
            "Zorv, interactive: type a command and Enter; help (or ?) lists them. Press a button listed below, or wait "
            "to let the game run.\n" +
                title + "Coins: -\n" +  // at the start
                title + "Coins: 7\n" +  // set
                title + "Coins: 7\n");  // the failed expect
  // Help, then the press by the button's own name: shown once its scene has loaded.
  EXPECT_EQ(
      r.out.substr(helpEnd),
      title + "Coins: 7\n" + "scene: Level\nshown:\nnothing to press yet: wait 5 lets the game run on\nCoins: 7\n");
  EXPECT_EQ(
      r.err,
      "stdin:2: expected scene Level, got Title\n"
      "stdin:3: unknown command 'bogus' (wait, frames, press, hold, release, slide, set, expect, focus, pause, "
      "autoplay, skill, network, remote, quit, move, turn, aim, fire, rocket, enter, leave, ad, rate, invariants)\n");
}

// The game itself, played by hand: into the first level by button names (the menu's
// interstitial closed first: it covers the buttons), then a fight.
TEST_F(PlayCommand, APersonCanFightALevelFromTheTerminal) {
  options.interactive = true;
  const std::string toLevel =
      "wait 16.1\npress PlayBtn\nwait 4\nad close\npress Mode01Button\npress levels[0]\nwait 9.2\n";
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "--debug" : "no --debug");
    options.debug = debug;
    std::istringstream in(toLevel + "aim\nfire on\nwait 4\nfire off\nrocket\nenter\n");
    std::ostringstream out, err;
    // No content function is passed, so this is the real game. The refused "enter" makes the exit
    // code 1 although the fight itself went well.
    EXPECT_EQ(RunPlay(options, in, out, err), 1);  // no car near the start
    EXPECT_EQ(err.str(), "stdin:13: expected a pressable Enter button (a car close by), got none\n");
    const std::string shown = out.str();
    EXPECT_NE(shown.find("scene: \"GamePlay 3-New\"\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("level 1 (mode 1), health 100/100, enemies left 3 (nearest 12 m)\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("an enemy 12 m away: aim faces it, fire on shoots (fire off stops)\n"), std::string::npos)
        << shown;
    // The count goes from 3 enemies to 2 with health still at 100, so the shots between "fire on"
    // and "fire off" hit their target.
    EXPECT_NE(shown.find("level 1 (mode 1), health 100/100, enemies left 2 "), std::string::npos) << shown;
    EXPECT_NE(shown.find("  press FireBtn "), std::string::npos);
    // The test panel wins a level at once: not something to offer a player.
    EXPECT_EQ(shown.find("press WinLevelBtn") != std::string::npos, debug);
    EXPECT_EQ(shown.find("LevelDebug") != std::string::npos, debug);
  }
}

// What the window shows, told in words: the reward question, the ad the accepted countdown
// opens (a press waits for it), a press under it refused, the way to the next marker.
TEST_F(PlayCommand, TheTerminalTellsTheAdOnScreenTheQuestionAndTheWayOn) {
  options.interactive = true;
  std::istringstream in(
      "wait 16.1\npress WatchVideoForCoins\npress ShowRewardedAdWithOrWithoutConfirmatation false\n"
      "press PlayBtn\nad earn\nwait 1\npress PlayBtn\nwait 4\nad close\npress Mode01Button\n"
      "press levels[0]\nwait 9.2\n");
  std::ostringstream out, err;
  // The press refused under the ad is reported, yet the session still ends with 0. The same press
  // in a script ends the run with 1, because a script has nobody to react to it.
  EXPECT_EQ(RunPlay(options, in, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "stdin:4: a full-screen ad covers the buttons: ad close, or ad earn once it has run\n");
  const std::string shown = out.str();
  const std::size_t question = shown.find("reward question: Are You Sure You Want To Watch Reward Video Ad?");
  ASSERT_NE(question, std::string::npos) << shown;
  // Each search starts where the last one matched, so the order is tested too: first the question,
  // then the ad, then the coins it paid.
  const std::size_t ad = shown.find(" ad is on screen (", question);
  ASSERT_NE(ad, std::string::npos) << shown;
  EXPECT_EQ(shown.find("reward question:", ad), std::string::npos) << "the ad came with the press";
  EXPECT_NE(shown.find("Coins: 1500\n", ad), std::string::npos);
  EXPECT_NE(shown.find("  press WatchVideoForCoinsBtn    Watch ad: +500 coins\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("next marker 22 m ahead\n"), std::string::npos) << shown;
}

// The win panel stands over the play, as in the window: the list offers its buttons, not the
// HUD's fire and pause under it, and no way on to a marker.
TEST_F(PlayCommand, TheWinPanelListsItsOwnButtonsNotTheHudsUnderIt) {
  options.interactive = true;
  std::istringstream in(
      "wait 16.1\npress PlayBtn\nwait 4\nad close\npress Mode01Button\npress levels[0]\nwait 9.2\n"
      "press ShowLevelCompleteDialog\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunPlay(options, in, out, err), 0) << err.str();
  const std::string shown = out.str();
  // Earlier listings did show the HUD's buttons, so only the last one, printed after the win, is
  // examined.
  const std::size_t won = shown.rfind("scene: ");
  ASSERT_NE(won, std::string::npos);
  const std::string last = shown.substr(won);
  EXPECT_NE(last.find(", won\n"), std::string::npos) << last;
  EXPECT_NE(last.find("  press NextBtn "), std::string::npos) << last;
  for (const char* hud : {"  press FireBtn ", "  press PauseBtn ", "next marker"})
    EXPECT_EQ(last.find(hud), std::string::npos) << hud << last;
}

// A script's press under a full-screen ad fails as the terminal's is refused: the ad has the screen.
TEST_F(PlayCommand, AScriptedPressUnderAFullScreenAdFails) {
  Script("wait 16.1\npress PlayBtn\nwait 4\npress Mode01Button\n");
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunPlay(options, in, out, err), 1);  // the game itself
  EXPECT_NE(err.str().find(":4: a full-screen ad covers the buttons: ad close, or ad earn once it has run\n"),
            std::string::npos)
      << err.str();
}

TEST_F(PlayCommand, TheGamesOwnQuitEndsTheInteractiveSessionWithZero) {
  options.interactive = true;
  // The two commands after the quit must not run. The empty error text shows that they are not
  // reported as failures either.
  Result r = Run("press quitGame\nwait 1\npress gotoLevelSelection 1\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("the game quit at 0.00 s\n"), std::string::npos) << r.out;
}

TEST_F(PlayCommand, AScriptCutShortBySecondsDoesNotPass) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      // The limit falls inside a wait: that wait did not happen either.
      {"wait 1\nwait 5\nexpect scene Level\nwait 1\n",
       ":2: not run: the --seconds limit of 3.00 s came first; 3 of 4 commands not run (lines 2, 3 and 4)\n"},
      {"wait 3\nframes 1\n",
       ":2: not run: the --seconds limit of 3.00 s came first; 1 of 2 commands not run (line 2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Script(c.script);
    options.seconds = 3;
    Result r = Run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, (folder / "s.scn").string() + c.error);
    EXPECT_EQ(r.out.find("passed"), std::string::npos) << r.out;
  }
}

TEST_F(PlayCommand, BadInputIsNamedPlainly) {
  // A byte-order mark is skipped; a control byte and broken UTF-8 are shown escaped.
  Script("\xEF\xBB\xBFwait 1\nfly\x1b[2J\nwait \xC3(\nwait caf\xC3\xA9\n");
  Result r = Run();
  const std::string file = (folder / "s.scn").string();
  EXPECT_EQ(r.exitCode, 2);
  // All three bad lines are reported in one run, so parsing goes on after a mistake. The broken
  // byte is escaped, but the valid two-byte letter in the last word is printed as it is.
  EXPECT_EQ(r.err, file +
                       ":2: unknown command 'fly\\x1b[2J' (wait, frames, press, hold, release, slide, set, expect, "
                       "focus, pause, autoplay, skill, network, remote, quit, move, turn, aim, fire, rocket, enter, "
                       "leave, ad, rate, invariants)\n" +
                       file + ":3: '\\xc3(' is not a number of seconds (0 or more)\n" + file +
                       ":4: 'caf\xC3\xA9' is not a number of seconds (0 or more)\n");

  // Many bad lines: twenty of them, then how many more.
  std::string text;
  for (int i = 0; i < 25; ++i) text += "bogus\n";
  Script(text);
  r = Run();
  EXPECT_EQ(r.exitCode, 2);
  // 25 bad lines give 20 messages and one closing line, so 21 line ends.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 21);
  EXPECT_NE(r.err.find("\nand 5 more\n"), std::string::npos) << r.err;

  // A runaway line is refused by its number, not echoed whole.
  Script("wait 1\nfly " + std::string(10 << 20, 'x') + "\nwait 1\n");
  r = Run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, file + ":2: line longer than 4096 bytes, not read\n");

  // A script from standard input.
  options.script = "-";
  // 17 MiB is just over the limit of 16 MiB for a whole script. The text is one long comment, so
  // the size alone is the reason for refusing it.
  r = Run("wait 1\n" + std::string(17 << 20, '#'));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "zorv: the script - is larger than 16 MiB; not read\n");
  EXPECT_EQ(r.contentBuilds, 0);
  r = Run("expect scene Title\nwait 1\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "stdin: passed (2 of 2 commands, 1.00 s)\n");
}

TEST_F(PlayCommand, ATimelineThatCannotBeWrittenStopsTheRunWithTwo) {
  // On Linux, /dev/full opens normally and then fails each write as if the disk were full. The
  // error therefore comes while the timeline is being written, not when it is opened.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Script("wait 100\n");
  options.timeline = "/dev/full";
  Result r = Run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "zorv: writing the timeline file /dev/full failed: No space left on device\n");
  // No "passed" line may appear, because the run was stopped before its script was done.
  EXPECT_EQ(r.out, "");
}

// A small file system of its own, mounted for one test: it can be filled or made read-only.
class SmallDisk : public PlayCommand {
 protected:
  void SetUp() override {
    PlayCommand::SetUp();
    mountPoint = folder / "disk";
    std::filesystem::create_directories(mountPoint);
    // Mounting needs privileges that many machines do not give. A skip during SetUp also keeps the
    // test body from running, and mounted stays false so that TearDown leaves the mount alone.
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=512k") != 0)
      GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    mounted = true;
    options.fresh = false;
    options.saveFolder = mountPoint / "save";
  }
  void TearDown() override {
    // The disk has to be unmounted before the base class deletes the folder, since a mount point
    // in use cannot be removed. MNT_DETACH takes it out of the tree even if a file on it is still
    // open.
    if (mounted) umount2(mountPoint.c_str(), MNT_DETACH);
    PlayCommand::TearDown();
  }
  void Fill() {
    std::ofstream filler(mountPoint / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // The loop ends at the first write that fails. Its bound of 1024 blocks is 4 MiB, eight times
    // the disk, so it stops even if the folder is larger than expected.
    for (int i = 0; i < 1024 && filler.write(block.data(), static_cast<std::streamsize>(block.size())); ++i) {
      // Without a flush the blocks would wait in the stream's buffer, and a full disk would be
      // noticed later than it happened.
      filler.flush();
    }
  }
  std::filesystem::path mountPoint;
  bool mounted = false;
};

TEST_F(SmallDisk, AFullDiskAtQuitSaysWhatWasNotSavedAndExitsThree) {
  Script("set int Coins 5000\nset string Name Ada\nquit\n");
  std::istringstream in;
  std::ostringstream out, err;
  // The disk fills up after the store has opened, as it would during a long session.
  const int code = RunPlay(options, in, out, err, [this](Engine& e) {
    testing::RegisterTestScenes(e);
    Fill();
  });
  // 3 tells lost progress apart from a failed script, since every command here succeeded.
  EXPECT_EQ(code, 3);
  const std::string file = (options.saveFolder / "progress.sqlite").string();
  EXPECT_EQ(err.str(), "zorv: progress store: cannot save progress to " + file +
                           ": database or disk is full; not saved: 2 changed value(s) (Coins, Name)\n");
  EXPECT_EQ(err.str().find("retry"), std::string::npos);
}

TEST_F(SmallDisk, AReadOnlySaveIsLoadedAndPlayedInMemory) {
  {
    // The store must be closed before the remount: Linux refuses to make a file system read-only
    // while a file on it is open for writing.
    ProgressStore store;
    ASSERT_TRUE(store.Open(options.saveFolder / "progress.sqlite"));
    store.SetInt("Coins", 5000);
    ASSERT_TRUE(store.Flush());
  }
  ASSERT_EQ(mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  // The new value must be readable within the session although it can never reach the disk, where
  // 5000 has to remain.
  Script("expect int Coins 5000\nset int Coins 7\nexpect int Coins 7\nquit\n");
  Result r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "zorv: progress from " + (options.saveFolder / "progress.sqlite").string() +
                       " loaded read-only; this session will not be saved\n");
  ProgressStore again;
  (void)again.Open(options.saveFolder / "progress.sqlite");
  EXPECT_EQ(again.GetInt("Coins"), 5000);
}

TEST_F(PlayCommand, InteractiveRefusesARunawayLineByItsNumber) {
  options.interactive = true;
  Result r = Run("frames 1\nfly " + std::string(10 << 20, 'x') + "\nframes 1\n" + std::string(1 << 20, 'y'));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "stdin:2: line longer than 4096 bytes, not read\nstdin:4: line longer than 4096 bytes, not read\n");
}

TEST_F(PlayCommand, InteractiveHoldsAndReleasesAButton) {
  options.interactive = true;
  // Two frames of holding leave the scene unchanged, so the button acts on release; one more frame
  // is then enough for the new scene to load.
  Result r = Run("hold PlayBtn\nframes 2\nexpect scene Title\nrelease PlayBtn\nframes 1\nexpect scene Level\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(PlayCommand, ABadWorldFileNamesTheMemberAndExitsTwoBeforeAnythingRuns) {
  options.world = folder / "world.json";
  // The member is known but its value is not, so the message must give the path inside the
  // document as well as the file.
  std::ofstream(options.world) << R"({"remote": {"outcome": "sometimes"}})";
  Result r = Run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("remote.outcome"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((folder / "world.json").string()), std::string::npos) << r.err;
  EXPECT_EQ(r.contentBuilds, 0);

  // Deeper than any reader should follow: refused by name, not a crash.
  std::ofstream(options.world) << R"({"remote": {"values": {"doc": )" << std::string(100000, '[')
                               << std::string(100000, ']') << "}}}";
  r = Run();
  EXPECT_EQ(r.exitCode, 2);
  // The reported path starts at the outermost brackets, which shows that the member is named even
  // though 100000 levels follow. Following them all by recursion could exhaust the stack.
  EXPECT_NE(r.err.find("remote.values.doc[0][0]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nested deeper than 64 levels"), std::string::npos) << r.err;
  EXPECT_EQ(r.contentBuilds, 0);

  // A world file that was asked for and is not there is an error, not a reason to fall back on the
  // built-in world.
  options.world = folder / "missing.json";
  r = Run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("missing.json"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zorv

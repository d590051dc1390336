#include "app/play_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_scenes.h"

namespace zorv {
namespace {

struct Result {
  int exitCode;
  std::string out;
  std::string err;
  int contentBuilds;
};

class PlayCommand : public ::testing::Test {
 protected:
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
    std::ofstream(options.script) << text;
  }
  Result Run(const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int builds = 0;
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
  options.seconds = 3;
  options.timeline = folder / "timeline.jsonl";
  Result r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("passed (2 of 2 commands, 3.00 s)"), std::string::npos) << r.out;
  std::ifstream timeline(options.timeline);
  std::string last, line;
  while (std::getline(timeline, line)) last = line;
  EXPECT_EQ(last, "{\"t\":3.0,\"frame\":181,\"type\":\"quit\"}");
}

TEST_F(PlayCommand, WithoutAScriptPrintsTheSummary) {
  options.seconds = 2.5;
  Result r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Ran 2.50 s, 151 frames\n"
            "Scenes:\n"
            "      0.00  Title\n"
            "      2.02  Level\n"
            "Progress:\n"
            "  (empty)\n"
            "Autoplay:\n"
            "  coins: 0\n"
            "  enemies killed: 0\n"
            "  deaths: 0\n");
}

TEST_F(PlayCommand, InteractiveShowsWhatCanBeDoneAfterEachCommand) {
  options.interactive = true;
  Result r = Run("set int Coins 7\nexpect scene Level\nbogus\npress gotoLevelSelection 1\nframes 1\n");
  EXPECT_EQ(r.exitCode, 1);
  const std::string title =
      "scene: Title\n"
      "shown: MenuPnl\n"
      "  press gotoLevelSelection 1\n"
      "  press slowMotion\n"
      "  press quitGame\n";
  EXPECT_EQ(r.out, title + "Coins: -\n" +                      // at the start
                       title + "Coins: 7\n" +                  // set
                       title + "Coins: 7\n" +                  // the failed expect
                       title + "Coins: 7\n" +                  // the press; the load waits for a frame
                       "scene: Level\nshown:\nCoins: 7\n");    // frames 1
  EXPECT_EQ(r.err,
            "stdin:2: expected scene Level, got Title\n"
            "stdin:3: unknown command 'bogus' (wait, frames, press, slide, set, expect, focus, pause, autoplay, network, remote, quit)\n");
}

TEST_F(PlayCommand, ABadWorldFileNamesTheMemberAndExitsTwoBeforeAnythingRuns) {
  options.world = folder / "world.json";
  std::ofstream(options.world) << R"({"remote": {"outcome": "sometimes"}})";
  Result r = Run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("remote.outcome"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((folder / "world.json").string()), std::string::npos) << r.err;
  EXPECT_EQ(r.contentBuilds, 0);

  options.world = folder / "missing.json";
  r = Run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("missing.json"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zorv

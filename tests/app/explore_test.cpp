// The explorer: worlds drawn from a seed, sessions that replay exactly from their written lines,
// the same summary however the seeds are split into processes and shards, and the scenario
// line that checks the promises.
#include "app/explore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/explore_session.h"
#include "app/explore_world.h"
#include "app/game_session.h"
#include "app/scenario_runner.h"
#include "app/session_invariants.h"
#include "platform/services/ads_sdk_config.h"
#include "platform/services/world.h"

namespace zorv {
namespace {

// Each call parses afresh, so a test can erase members from its copy without changing the next
// one.
nlohmann::json BuiltInWorld() { return nlohmann::json::parse(DefaultWorldText()); }

TEST(ExploreWorld, EveryDrawnWorldReadsAndASeedDrawsTheSameOne) {
  for (std::uint64_t seed : {1u, 2u, 77u, 1234u, 99999u}) {
    SCOPED_TRACE(seed);
    const DrawnWorld a = DrawWorld(BuiltInWorld(), seed);
    // The second draw starts from nothing but the base world and the seed, so equality shows that
    // no state is carried between draws.
    EXPECT_EQ(a.Document(), DrawWorld(BuiltInWorld(), seed).Document());
    World world;
    std::string error;
    ASSERT_TRUE(ReadWorld(DefaultWorldText(), world, error));
    EXPECT_TRUE(ReadWorld(a.Document().dump(), world, error)) << error;
    // A member left out is the base world's value again.
    std::vector<bool> keep(a.choices.size(), false);
    // A keep list of all false gives up every drawn choice, which must leave the base world. The
    // shrinker depends on this when it drops the members that a failure does not need.
    nlohmann::json bare = a.Document(keep);
    // ads.seed is erased on both sides, so the comparison covers everything except that member.
    bare["ads"].erase("seed");
    nlohmann::json base = BuiltInWorld();
    base["ads"].erase("seed");
    EXPECT_EQ(bare, base);
  }
  // Without this check, a draw that ignored its seed would pass everything above.
  EXPECT_NE(DrawWorld(BuiltInWorld(), 1).choices, DrawWorld(BuiltInWorld(), 2).choices);
}

// The duplicated callbacks are drawn per full-screen unit, both ways, and reach the ads reader.
TEST(ExploreWorld, DuplicatedCallbacksAreDrawnForEveryFullScreenUnit) {
  const char* units[] = {"zorv-static", "zorv-interstitial", "zorv-rewarded", "zorv-rewarded-interstitial",
                         "zorv-app-open"};
  for (const char* unit : units) {
    SCOPED_TRACE(unit);
    // Indexed by the drawn flag: slot 0 is set when a world has duplicates off for the unit, slot
    // 1 when it has them on. Both must be set by the end.
    bool seen[2] = {false, false};
    // The seeds are fixed, so the test gives the same answer on every run although it looks for
    // both outcomes of a draw.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      const nlohmann::json doc = DrawWorld(BuiltInWorld(), seed).Document();
      AdsNetworkConfig network;
      std::string error;
      // The value is taken through the ads reader and not straight from the JSON, so a member
      // drawn under a name the reader does not know would be noticed.
      ASSERT_TRUE(ReadAdsNetwork(doc["ads"], network, error)) << error;
      seen[network.Unit(unit).duplicateCallbacks] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
  }
}

TEST(ExploreSession, TheWrittenLinesReplayTheSessionExactly) {
  for (std::uint64_t seed : {3u, 11u}) {
    SCOPED_TRACE(seed);
    const DrawnWorld world = DrawWorld(BuiltInWorld(), seed);
    const ExploreRun run = ExploreSession(world, 120);
    ASSERT_TRUE(run.error.empty()) << run.error;
    // A session of a few lines would replay exactly without proving much, so a minimum length is
    // required.
    ASSERT_GT(run.lines.size(), 3u);
    EXPECT_EQ(run.lines.front().text, "invariants on");
    const ExploreRun again = ReplaySession(world, {}, run.lines);
    EXPECT_EQ(again.simulated, run.simulated);
    // A seed may or may not break a promise, and either is accepted as long as the replay agrees.
    // This has to be an ASSERT, because the block below dereferences both violations.
    ASSERT_EQ(again.violation.has_value(), run.violation.has_value());
    if (run.violation) {
      EXPECT_EQ(again.violation->name, run.violation->name);
      // The times are compared without a tolerance: a replay that reaches the same violation one
      // frame later is a failure.
      EXPECT_EQ(again.violation->time, run.violation->time);
    }
  }
}

// Each test gets a folder named after itself under the temporary directory. It is cleared before
// the test as well as after, so results left by an interrupted run cannot be merged or mistaken
// for new ones.
class ExploreCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("zorv-explore-tests-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // The summary JSON printed by one command, without its timing.
  nlohmann::json Summary(std::vector<std::string> args) {
    std::ostringstream out, err;
    // Both 0 and 1 come with a summary to read; 2 is the code for refused options, as the table of
    // bad options shows.
    const int code = RunExplore(args, out, err);
    EXPECT_TRUE(code == 0 || code == 1) << err.str();
    // With exceptions turned off, bad JSON gives a discarded value, and the next check can then
    // print the output that did not parse.
    nlohmann::json j = nlohmann::json::parse(out.str(), nullptr, false);
    EXPECT_TRUE(j.is_object()) << out.str();
    if (j.is_object()) j.erase("timing");
    return j;
  }
  std::string Dir(const char* name) const { return (root_ / name).string(); }

  std::filesystem::path root_;
};

// One process is the reference. Three processes, and two shards merged afterwards, must give the
// same JSON, so neither the order in which sessions finish nor the split may show in the summary.
TEST_F(ExploreCommand, TheSameSeedsGiveTheSameSummaryHoweverTheyAreSplit) {
  const std::vector<std::string> run = {"--sessions", "6",      "--seconds",        "90", "--seed",
                                        "40",         "--json", "--shrink-replays", "4"};
  // Works on a copy of the shared options, so what one call adds does not leak into the next.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = run;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const nlohmann::json one = Summary(with({"--jobs", "1", "--out", Dir("one")}));
  EXPECT_EQ(one["sessions"], 6);
  EXPECT_EQ(Summary(with({"--jobs", "3", "--out", Dir("three")})), one);
  // Shards count from zero: "0/2" and "1/2" together cover the six sessions, each writing to its
  // own folder.
  for (const char* k : {"0", "1"}) {
    std::ostringstream out, err;
    ASSERT_EQ(RunExplore(with({"--jobs", "2", "--shard", std::string(k) + "/2", "--out", Dir(k)}), out, err), 0)
        << err.str();
    EXPECT_TRUE(std::filesystem::exists(root_ / k / "results.json"));
  }
  // The merge is given folders and no session count or seed, so everything in its summary has to
  // come from what the shards wrote.
  EXPECT_EQ(Summary({"--merge", Dir("0"), Dir("1"), "--json"}), one);
}

TEST_F(ExploreCommand, BadOptionsAndShardsAreNamed) {
  // Each case must exit with 2 and name the option or file at fault. "2/2" is refused because K
  // starts at zero, so the last shard of two is "1/2".
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--shard", "2/2"}, "--shard: K/M with 0 <= K < M expected"},
      {{"--shard", "x"}, "--shard"},
      {{"--sessions", "0"}, "--sessions"},
      {{"--seed", "-3"}, "--seed: must be a whole number"},
      {{"--merge", Dir("nowhere")}, "is missing or does not read"},
      {{"--world", Dir("nowhere.json")}, "nowhere.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::ostringstream out, err;
    EXPECT_EQ(RunExplore(c.args, out, err), 2);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
}

TEST(ScenarioInvariants, AScriptFailsAtTheFirstBrokenPromise) {
  SessionSettings settings;
  GameSession session(settings);
  ASSERT_FALSE(session.Start());
  ScenarioParse parsed = ParseScenario(
      "invariants on\nwait 1\nset int Coins 5000\nwait 0.1\nset int Coins 10\nwait 0.1\nwait 1\n", "p.scn");
  ASSERT_TRUE(parsed.Ok());
  ScenarioRunner runner(session);
  const RunOutcome outcome = runner.Run(parsed.scenario);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.message.find("p.scn:6: expected invariant progress-never-back to hold"), std::string::npos)
      << outcome.message;
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

TEST(ExploreShrink, KeepsOnlyWhatStillBreaksTheSamePromise) {
  const DrawnWorld world = DrawWorld(BuiltInWorld(), 5);
  // Coins that fall with nothing bought, among actions that have nothing to do with it.
  const std::vector<ExploreLine> lines = {
      {"invariants on", 0},      {"wait 1.00", 0},  {"focus off", 1},        {"wait 2.00", 1}, {"focus on", 1},
      {"wait 1.00", 0},          {"pause on", 2},   {"wait 1.00", 2},        {"pause off", 2}, {"wait 0.50", 0},
      {"set int Coins 5000", 3}, {"wait 0.10", 3},  {"set int Coins 10", 3}, {"wait 0.50", 0}, {"network off", 4},
      {"wait 3.00", 4},          {"network on", 4}, {"wait 1.00", 0}};
  const ExploreRun failed = ReplaySession(world, {}, lines);
  // The hand-written lines must break the promise before shrinking means anything, and the
  // shrinker is handed this failed run as its starting point.
  ASSERT_TRUE(failed.violation);
  ASSERT_EQ(failed.violation->name, kProgressNeverBack);
  const ShrunkRun shrunk = ShrinkSession(world, failed, 60);
  ASSERT_TRUE(shrunk.violation);
  EXPECT_EQ(shrunk.violation->name, kProgressNeverBack);
  std::vector<std::string> texts;
  for (const ExploreLine& l : shrunk.lines) texts.push_back(l.text);
  // With actions 1 and 2 gone, the waits of 1.00, 1.00 and 0.50 between them join into one of
  // 2.50. Everything after the wait in which the coins are seen to fall is cut, including action
  // 4.
  EXPECT_EQ(texts, (std::vector<std::string>{"invariants on", "wait 2.50", "set int Coins 5000", "wait 0.10",
                                             "set int Coins 10", "wait 0.50"}));
  // No world member is needed for that.
  EXPECT_EQ(std::count(shrunk.keep.begin(), shrunk.keep.end(), true), 0);
  // 60 is the budget passed to ShrinkSession above; the shrinker has to stay within it.
  EXPECT_LE(shrunk.replays, 60);
}

}  // namespace
}  // namespace zorv

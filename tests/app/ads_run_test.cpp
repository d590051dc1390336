// Half an hour of the player bot with the game's own content and world, read back from the
// timeline: what the ad layer did, as a player and the ad network would see it.
#include <gtest/gtest.h>
#include <unistd.h>  // getpid

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/world_setup.h"

namespace zorv {
namespace {

constexpr double kRunSeconds = 1800;
constexpr double kTimingSlack = 0.1;  // a frame or a few of 1/60 s

std::filesystem::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // One folder per process: several builds may run these tests at once.
  auto dir = std::filesystem::path(::testing::TempDir()) / ("zorv-ads-run-" + std::to_string(getpid())) / info->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs the bot for half an hour in the world given by `worldText` over the built-in one.
std::vector<nlohmann::json> PlayHalfAnHour(const std::string& worldText) {
  const auto folder = TestFolder();
  std::filesystem::path worldFile;
  if (!worldText.empty()) {
    worldFile = folder / "world.json";
    std::ofstream(worldFile) << worldText;
  }
  World world;
  std::string error;
  EXPECT_TRUE(LoadWorld(worldFile, {}, world, error)) << error;
  SessionSettings settings;
  settings.fresh = true;
  settings.timeLimit = kRunSeconds;
  settings.timeline = folder / "timeline.jsonl";
  settings.services = [world](Engine& engine, const std::filesystem::path& save) {
    InstallServices(engine, world, save);
  };
  {
    GameSession session(std::move(settings));
    EXPECT_FALSE(session.Start());
    session.autoplay().SetEnabled(true);
    session.RunToLimit();
    EXPECT_FALSE(session.End());
  }
  std::vector<nlohmann::json> lines;
  std::ifstream in(folder / "timeline.jsonl");
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  std::filesystem::remove_all(folder);
  std::error_code ec;
  std::filesystem::remove(folder.parent_path(), ec);  // once empty
  return lines;
}

bool Is(const nlohmann::json& line, const char* type) { return line.value("type", "") == type; }
bool IsAd(const nlohmann::json& line, const char* event) { return Is(line, "ad") && line.value("event", "") == event; }
bool Rewarded(const nlohmann::json& line) {
  const std::string format = line.value("format", "");
  return format == "REWARDED" || format == "REWARDED_INTERSTITIAL";
}

TEST(AdsRun, TheEmbeddedWorldShowsLoadsInterstitialsRewardsAndRevenue) {
  const auto lines = PlayHalfAnHour({});
  ASSERT_FALSE(lines.empty());

  // The first two loads, 2 s and 4 s of real time after the SDK has started (the splash's
  // app-open request goes its own way).
  double started = -1;
  std::vector<double> loads;
  for (const auto& l : lines) {
    if (IsAd(l, "initialized") && started < 0) started = l["t"].get<double>();
    if (IsAd(l, "load") && l.value("format", "") != "OPEN_AD") loads.push_back(l["t"].get<double>());
  }
  ASSERT_GE(started, 0);
  ASSERT_GE(loads.size(), 2u);
  EXPECT_NEAR(loads[0] - started, 2.0, kTimingSlack);
  EXPECT_NEAR(loads[1] - started, 4.0, kTimingSlack);

  // The first visit of the loading screen shows the app-open ad the splash asked for.
  double firstLoading = -1, menu = -1, appOpenShown = -1;
  for (const auto& l : lines) {
    const double t = l["t"].get<double>();
    if (Is(l, "scene") && l.value("name", "") == "Loading" && firstLoading < 0) firstLoading = t;
    if (Is(l, "scene") && l.value("name", "") == "MainMenu" && menu < 0) menu = t;
    if (IsAd(l, "opening") && l.value("format", "") == "OPEN_AD" && appOpenShown < 0) appOpenShown = t;
  }
  ASSERT_GE(firstLoading, 0);
  EXPECT_GE(appOpenShown, firstLoading);
  EXPECT_LT(appOpenShown, menu);

  // Full-screen ads at the switched-on points, each closed again.
  int interstitials = 0, closedInterstitials = 0;
  for (const auto& l : lines) {
    if (Rewarded(l)) continue;
    if (IsAd(l, "opening")) ++interstitials;
    if (IsAd(l, "closed")) ++closedInterstitials;
  }
  EXPECT_GT(interstitials, 0);
  EXPECT_EQ(closedInterstitials, interstitials);

  // Every rewarded ad the bot watched earned once and granted its reward exactly once, before
  // the next rewarded ad opened. A rewarded promotion dialog standing in for a missing ad
  // grants like a watched one.
  int watched = 0, granted = 0, pending = 0, promoted = 0;
  for (const auto& l : lines) {
    if (Is(l, "analytics") && l.value("params", "").find("\"CP_REWARD\"") != std::string::npos) {
      ++promoted;
      ++pending;
    }
    if (IsAd(l, "opening") && Rewarded(l)) {
      EXPECT_EQ(pending, 0) << "a rewarded ad opened at " << l["t"] << " before the last one's reward";
      pending = 0;
    }
    if (IsAd(l, "earned") && Rewarded(l)) {
      ++watched;
      ++pending;
    }
    if (Is(l, "reward") && l.value("granted", false)) {
      ++granted;
      EXPECT_EQ(pending, 1) << "a reward at " << l["t"] << " without one earned ad";
      pending = 0;
    }
  }
  EXPECT_GT(watched, 0);
  EXPECT_EQ(granted, watched + promoted);

  // Revenue goes out per bucket once it reaches 0.01.
  int reports = 0;
  for (const auto& l : lines) {
    if (!Is(l, "analytics") || l.value("name", "") != "paid_ad_impressions_new") continue;
    ++reports;
    EXPECT_GE(nlohmann::json::parse(l.value("params", "{}")).value("value", 0.0), 0.01) << l.dump();
  }
  EXPECT_GT(reports, 0);
}

TEST(AdsRun, WithoutANetworkTheGamePlaysOnWithNoAd) {
  const auto lines = PlayHalfAnHour(R"({"network": "off"})");
  ASSERT_FALSE(lines.empty());
  int wins = 0;
  double lastWin = 0;
  for (const auto& l : lines) {
    EXPECT_FALSE(IsAd(l, "opening")) << l.dump();
    EXPECT_FALSE(Is(l, "reward") && l.value("granted", false)) << l.dump();
    if (Is(l, "level") && l.value("result", "") == "win") {
      ++wins;
      lastWin = l["t"].get<double>();
    }
  }
  // No screen holds the bot: it still wins levels in the last part of the run.
  EXPECT_GT(wins, 5);
  EXPECT_GT(lastWin, kRunSeconds - 300);
}

}  // namespace
}  // namespace zorv

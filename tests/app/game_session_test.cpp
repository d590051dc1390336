#include "app/game_session.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/save_folder.h"
#include "test_scenes.h"

namespace zorv {
namespace {

std::filesystem::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::path(::testing::TempDir()) / "zorv-app-tests" / info->name();
  std::filesystem::remove_all(dir);
  return dir;
}

TEST(GameSession, SummaryListsScenesWithTimesThenTheStore) {
  SessionSettings settings;
  settings.content = testing::RegisterTestScenes;
  settings.timeLimit = 3;
  GameSession session(std::move(settings));
  ASSERT_FALSE(session.Start());
  session.engine().store().SetString("Name", "Ada");
  session.engine().store().SetInt("Coins", 40);
  session.RunToLimit();
  EXPECT_EQ(session.Summary(),
            "Scenes:\n"
            "      0.00  Title\n"
            "      2.02  Level\n"
            "Progress:\n"
            "  Coins = 40\n"
            "  Name = Ada\n");
}

class Reloader : public Component {
  void OnStart() override {
    Invoke([this] { engine().LoadScene("Loop"); }, 0.1);
  }
};

// A run of days enters thousands of scenes: the summary shows the first 24 and the last 8,
// and the session keeps no more than those.
TEST(GameSession, SummaryShowsTheFirstAndLastScenesOfALongRun) {
  const struct {
    int scenes;
    const char* elided;  // empty: every scene is listed
  } cases[] = {{33, ""}, {34, "  ... 2 more\n"}, {300, "  ... 268 more\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenes);
    SessionSettings settings;
    settings.content = [](Engine& e) {
      e.AddScene("Loop", [](Engine& engine) { engine.CreateObject("Reloader").AddComponent<Reloader>(); });
    };
    GameSession session(std::move(settings));
    std::vector<std::string> entered;
    session.engine().OnSceneLoaded(
        [&](const Scene&) { entered.push_back(fmt::format("  {:8.2f}  Loop\n", session.Now())); });
    ASSERT_FALSE(session.Start());
    while (static_cast<int>(entered.size()) < c.scenes) ASSERT_TRUE(session.RunFrames(1));
    std::string want = "Scenes:\n";
    for (int i = 0; i < c.scenes; ++i) {
      if (*c.elided && i == 24) {
        want += c.elided;
        i = c.scenes - 8;
      }
      want += entered[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(session.Summary(), want + "Progress:\n  (empty)\n");
  }
}

TEST(GameSession, ProgressOutlivesTheRunInItsSaveFolder) {
  const auto folder = TestFolder();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    SessionSettings settings;
    settings.content = testing::RegisterTestScenes;
    settings.saveFolder = folder;
    GameSession session(std::move(settings));
    ASSERT_FALSE(session.Start());
    ProgressStore& store = session.engine().store();
    EXPECT_EQ(store.GetInt("Runs"), run);
    store.SetInt("Runs", run + 1);
    // No flush here: ending the run quits the game, and quitting flushes.
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "progress.sqlite"));
  std::filesystem::remove_all(folder);
}

TEST(GameSession, AFreshRunStartsEmptyAndLeavesNothingBehind) {
  std::filesystem::path used;
  {
    SessionSettings settings;
    settings.content = testing::RegisterTestScenes;
    settings.fresh = true;
    GameSession session(std::move(settings));
    ASSERT_FALSE(session.Start());
    used = session.SaveFolder();
    EXPECT_TRUE(session.engine().store().Entries().empty());
    EXPECT_TRUE(session.engine().store().IsPersistent());
    session.engine().store().SetInt("Coins", 1);
    (void)session.End();
    EXPECT_TRUE(std::filesystem::exists(used / "progress.sqlite"));
  }
  EXPECT_FALSE(used.empty());
  EXPECT_FALSE(std::filesystem::exists(used));
}

TEST(GameSession, AnUnwritableTimelineStopsTheStart) {
  SessionSettings settings;
  settings.content = testing::RegisterTestScenes;
  settings.timeline = "/no/such/folder/timeline.jsonl";
  GameSession session(std::move(settings));
  auto error = session.Start();
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "cannot open the timeline file /no/such/folder/timeline.jsonl for writing: No such file or directory");
}

TEST(SaveFolder, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::filesystem::path> want;
  };
  const Case cases[] = {
      {"/data", "/home/ada", "/data/zorv"},
      {nullptr, "/home/ada", "/home/ada/.local/share/zorv"},
      {"", "/home/ada", "/home/ada/.local/share/zorv"},
      {"relative/data", "/home/ada", "/home/ada/.local/share/zorv"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(SaveFolderFrom(c.xdg, c.home), c.want);
  }
}

}  // namespace
}  // namespace zorv

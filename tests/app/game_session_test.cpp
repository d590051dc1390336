/*
 * Runs game sessions on small test scenes and checks what they print, keep on disk and refuse. A
 * session is built from settings, started, run by time or frames, and ended by End or by going out
 * of scope; Start returns an error text when it refuses, so ASSERT_FALSE on it means success. Most
 * of the cases concern the save folder: its store, its lock, and a timeline file that must not
 * land on either. The folder is emptied before a test uses it, and sessions that share one run one
 * after another except where the clash itself is tested.
 */
#include "app/game_session.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/save_folder.h"
#include "platform/services/progress_store.h"
#include "test_scenes.h"

namespace zorv {
namespace {

// Removes what an earlier run left but does not create the folder: a session does that, or a test
// that needs files there beforehand. The parent folder is shared by the tests, so extra files
// placed in it must be removed by the test that made them.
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
  // Name is stored before Coins but listed after it, so the summary orders progress by key and not
  // by the time of writing.
  EXPECT_EQ(session.Summary(),
            "Scenes:\n"
            "      0.00  Title\n"
            "      2.02  Level\n"
            "Progress:\n"
            "  Coins = 40\n"
            "  Name = Ada\n");
}

// Each load creates a new Reloader, which loads the same scene again 0.1 seconds after it starts.
// The chain never ends by itself; the test stops running frames once it has counted enough scenes.
class Reloader : public Component {
  void OnStart() override {
    Invoke([this] { engine().LoadScene("Loop"); }, 0.1);
  }
};

// A run of days enters thousands of scenes: the summary shows the first 24 and the last 8,
// and the session keeps no more than those.
TEST(GameSession, SummaryShowsTheFirstAndLastScenesOfALongRun) {
  // 24 + 8 is 32, yet 33 scenes are listed in full, since a "1 more" line would save no space. At
  // 34 the middle is cut: 34 - 32 leaves "2 more", and 300 leaves 268.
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
    // Registered before Start, so the first scene is recorded too. The lines are formatted at load
    // time to match the summary's own.
    session.engine().OnSceneLoaded(
        [&](const Scene&) { entered.push_back(fmt::format("  {:8.2f}  Loop\n", session.Now())); });
    ASSERT_FALSE(session.Start());
    while (static_cast<int>(entered.size()) < c.scenes) ASSERT_TRUE(session.RunFrames(1));
    std::string want = "Scenes:\n";
    for (int i = 0; i < c.scenes; ++i) {
      // For 34 scenes the jump goes from 24 to 26, so entries 24 and 25 are the two that the
      // "more" line stands for.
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
  // The session lives inside the loop body, so the first one has ended and let go of the folder
  // before the second opens it. The first run reads 0 for the missing key and writes 1, which the
  // second must read.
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
    // The path is copied now because the session is gone by the time its removal is checked.
    used = session.SaveFolder();
    EXPECT_TRUE(session.engine().store().Entries().empty());
    EXPECT_TRUE(session.engine().store().IsPersistent());
    session.engine().store().SetInt("Coins", 1);
    (void)session.End();
    // End leaves the temporary save in place; it is deleted when the session object is destroyed
    // at the end of this block.
    EXPECT_TRUE(std::filesystem::exists(used / "progress.sqlite"));
  }
  // An empty path does not exist either, so without this check the next one could pass with
  // nothing having been removed.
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
  EXPECT_EQ(*error,
            "cannot open the timeline file /no/such/folder/timeline.jsonl for writing: No such file or directory");
}

// Reads the bytes unchanged, so two readings can be compared exactly. A file that cannot be opened
// reads as empty, which is why callers check for content first.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SessionSettings SavedIn(const std::filesystem::path& folder, const std::filesystem::path& timeline = {}) {
  SessionSettings settings;
  settings.content = testing::RegisterTestScenes;
  settings.saveFolder = folder;
  settings.timeline = timeline;
  return settings;
}

// The timeline sits beside the save folder, not in it, so what is tested here is the lock on the
// folder and not the rule about the folder's own files.
TEST(GameSession, ARefusedSecondCopyLeavesTheRunningCopysTimelineAlone) {
  const auto folder = TestFolder();
  const auto timeline = folder.parent_path() / "running.jsonl";
  GameSession running(SavedIn(folder, timeline));
  ASSERT_FALSE(running.Start());
  running.engine().store().SetInt("Coins", 17000);
  // Running for a while puts text in the timeline; without it, a second copy that truncated the
  // file would go unnoticed.
  ASSERT_TRUE(running.Wait(3));
  const std::string written = ReadText(timeline);
  ASSERT_NE(written, "");

  // A second copy on the same folder and timeline, as its own process (one engine a process):
  // refused before it touches either.
  const auto said = folder.parent_path() / "second.txt";
  // The paths are quoted for the shell, and both output streams go to one file, so the refusal is
  // found whichever stream it is written to.
  const std::string command = fmt::format("'{}' play --save '{}' --timeline '{}' --seconds 1 > '{}' 2>&1", ZORV_PATH,
                                          folder.string(), timeline.string(), said.string());
  const int status = std::system(command.c_str());
  // The exit status has a meaning only if the process ended normally and was not killed by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(ReadText(said).find("is in use by process"), std::string::npos) << ReadText(said);
  // The first session is still open but has run no frames since the earlier reading, so any
  // difference would come from the second copy.
  EXPECT_EQ(ReadText(timeline), written);
  std::filesystem::remove(said);
  (void)running.End();
  std::filesystem::remove_all(folder);
  std::filesystem::remove(timeline);
}

TEST(GameSession, ATimelineIsNeverWrittenOverTheSaveFolderOwnFiles) {
  const auto folder = TestFolder();
  {
    // This session is closed at the end of the block, which leaves a real store on disk and frees
    // the folder for the sessions below.
    GameSession saved(SavedIn(folder));
    ASSERT_FALSE(saved.Start());
    saved.engine().store().SetInt("Coins", 17000);
  }
  const auto store = folder / "progress.sqlite";
  std::filesystem::create_directories(folder.parent_path() / "links");
  const auto symlink = folder.parent_path() / "links" / "timeline.jsonl";
  const auto hardlink = folder.parent_path() / "links" / "hard.jsonl";
  // Creating a link fails when its name is already taken, so links left by an interrupted run are
  // removed first.
  std::filesystem::remove(symlink);
  std::filesystem::remove(hardlink);
  std::filesystem::create_symlink(store, symlink);
  std::filesystem::create_hard_link(store, hardlink);
  // The names are refused whether or not such a file exists at that moment. The path through ".."
  // and the symlink need resolving, while a hard link has a path of its own and can be recognised
  // only by being the same file.
  const std::filesystem::path cases[] = {
      store,
      folder / "progress.sqlite-wal",
      folder / "progress.sqlite-shm",
      folder / "progress.lock",
      folder / "remote_config.json",
      folder / ".." / folder.filename() / "progress.sqlite",
      symlink,
      hardlink,
  };
  const std::string before = ReadText(store);
  for (const auto& timeline : cases) {
    SCOPED_TRACE(timeline.string());
    GameSession session(SavedIn(folder, timeline));
    const auto error = session.Start();
    ASSERT_TRUE(error);
    // The message repeats the path as it was given, not as resolved, so the player can find it on
    // the command line.
    EXPECT_EQ(*error, "the timeline file " + timeline.string() + " is one of the save folder's own files in " +
                          folder.string() + "; choose another --timeline FILE");
  }
  EXPECT_EQ(ReadText(store), before);
  // An ordinary file in the same links folder is accepted, so it is the target that counts and not
  // the place. The 17000 coins show that the refused starts left the progress alone.
  GameSession after(SavedIn(folder, folder.parent_path() / "links" / "fine.jsonl"));
  ASSERT_FALSE(after.Start());
  EXPECT_EQ(after.engine().store().GetInt("Coins"), 17000);
  EXPECT_TRUE(after.ContinuedSavedGame());
  (void)after.End();
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(folder.parent_path() / "links");
}

TEST(GameSession, ASaveFolderLockThatCannotBeTakenRefusesTheRunAndSaysWhy) {
  const auto folder = TestFolder();
  std::filesystem::create_directories(folder / "progress.lock");  // a folder where the lock file goes
  GameSession session(SavedIn(folder));
  const auto error = session.Start();
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "cannot make sure no other zorv uses the save folder " + folder.string() + ": cannot open " +
                        (folder / "progress.lock").string() + ": Is a directory; use --fresh or another --save DIR");
  // No store appears, so the lock is taken before the store is opened or created.
  EXPECT_FALSE(std::filesystem::exists(folder / "progress.sqlite"));
  std::filesystem::remove_all(folder);
}

TEST(GameSession, ADamagedStoreSetAsideIsNotAContinuedGame) {
  const auto folder = TestFolder();
  std::filesystem::create_directories(folder);
  // 8192 bytes of 'x' are not an SQLite database. The start still succeeds, and although a file
  // was there, the game must not claim to continue it.
  std::ofstream(folder / "progress.sqlite") << std::string(8192, 'x');
  GameSession session(SavedIn(folder));
  ASSERT_FALSE(session.Start());
  EXPECT_FALSE(session.ContinuedSavedGame());
  (void)session.End();
  std::filesystem::remove_all(folder);
}

TEST(SaveFolder, FollowsTheXdgRules) {
  // The two environment values are passed as arguments, so the test need not change the real
  // environment. A null pointer stands for an unset variable.
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::filesystem::path> want;
  };
  // The XDG value counts only if it is an absolute path; unset, empty or relative, it gives way to
  // the home folder. With no usable home either there is no save folder at all, and the caller
  // gets nullopt.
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

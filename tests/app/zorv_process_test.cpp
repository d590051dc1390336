// The zorv command as a real process: signals, a second copy on one save folder, leftovers of
// killed --fresh runs. Real time here, bounded: every wait gives up after kLimit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/stop_signals.h"
#include "platform/services/progress_store.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLimit = 20s;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + kLimit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// A zorv process with its output in files; killed if a test leaves it running.
class Zorv {
 public:
  // With `typed`, standard input is a pipe the test writes to (Type); else /dev/null.
  Zorv(const fs::path& folder, std::string name, const std::vector<std::string>& args, bool typed = false) {
    out = folder / (name + ".out");
    err = folder / (name + ".err");
    int pipeEnds[2] = {-1, -1};
    if (typed && pipe(pipeEnds) != 0) return;
    pid = fork();
    if (pid == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int input = typed ? pipeEnds[0] : open("/dev/null", O_RDONLY);
      dup2(o, 1);
      dup2(e, 2);
      dup2(input, 0);
      if (typed) close(pipeEnds[1]);
      setenv("TMPDIR", folder.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(ZORV_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ZORV_PATH, argv.data());
      _exit(127);
    }
    if (typed) {
      close(pipeEnds[0]);
      input_ = pipeEnds[1];
    }
  }
  bool Type(const std::string& lines) {
    return input_ >= 0 && write(input_, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  }
  ~Zorv() {
    if (input_ >= 0) close(input_);
    if (!exitCode && pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // The exit code, or nullopt when it did not end in time (or ended by a signal).
  std::optional<int> Wait() {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended || !WIFEXITED(status)) return std::nullopt;
    exitCode = WEXITSTATUS(status);
    return exitCode;
  }

  pid_t pid = -1;
  fs::path out, err;
  std::optional<int> exitCode;

 private:
  int input_ = -1;
};

class ZorvProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Apart per test process, so builds tested side by side never share a save folder.
    folder = fs::path(::testing::TempDir()) / ("zorv-process-tests-" + std::to_string(getpid())) / info->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    std::error_code ignored;
    fs::remove(folder.parent_path(), ignored);  // only when no other test's folder is left in it
  }

  fs::path folder;
};

TEST_F(ZorvProcess, ASignalEndsTheGameThroughItsQuitAndKeepsTheWin) {
  const struct {
    int signal;
    int exitCode;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    const fs::path save = folder / ("save" + std::to_string(c.signal));
    const fs::path timeline = folder / ("timeline" + std::to_string(c.signal) + ".jsonl");
    Zorv game(folder, "game",
              {"play", "--save", save.string(), "--seconds", "1000000", "--timeline", timeline.string()});
    // The timeline is written as the run goes: the win shows up while the game still runs.
    ASSERT_TRUE(WaitFor([&] { return ReadText(timeline).find("\"result\":\"win\"") != std::string::npos; }));
    ASSERT_EQ(kill(game.pid, c.signal), 0);
    EXPECT_EQ(game.Wait(), c.exitCode) << ReadText(game.err);

    ProgressStore store;
    ASSERT_TRUE(store.Open(save / "progress.sqlite"));
    EXPECT_GE(store.GetInt("clearLevelsMode01"), 1);
    EXPECT_GE(store.GetInt("Coins"), 1000);
    const std::string lines = ReadText(timeline);
    ASSERT_FALSE(lines.empty());
    const std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
    EXPECT_NE(last.find("\"type\":\"quit\""), std::string::npos) << last;
    EXPECT_NE(ReadText(game.out).find("Simulated "), std::string::npos);  // the summary
    EXPECT_NE(ReadText(game.err).find(" s: quitting\n"), std::string::npos) << ReadText(game.err);
  }
}

// The store as a map of texts, and the timeline's view of it.
using StoreState = std::map<std::string, std::string>;

// The "Progress:" lines a plain run prints: "  key = value".
StoreState PrintedProgress(const std::string& out) {
  StoreState state;
  std::istringstream lines(out.substr(std::min(out.size(), out.find("\nProgress:\n"))));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line) && line.starts_with("  ") && line != "  (empty)") {
    const std::size_t eq = line.find(" = ");
    if (eq != std::string::npos) state[line.substr(2, eq - 2)] = line.substr(eq + 3);
  }
  return state;
}

// A store value as the summary prints it (floats by their shortest digits).
std::string AsPrinted(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value.get<double>())).ptr;
    return std::string(text, end);
  }
  return value.dump();
}

// The whole lines of a timeline; a cut last line is dropped.
std::vector<nlohmann::json> TimelineLines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream text(ReadText(file));
  std::string line;
  while (std::getline(text, line)) {
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded()) break;
    lines.push_back(std::move(parsed));
  }
  return lines;
}

std::string IntegrityOf(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return result;
}

// kill -9 at a random moment of a saved autoplay run, then a run that only reads the store.
// The game is deterministic, so the killed run is played again from the same saved game past
// the point the kill reached: the store must hold the state of one frame no older than the one
// before the last the killed run's timeline shows. ZORV_KILLS sets the count (CTest: a few).
TEST_F(ZorvProcess, KilledAtRandomMomentsTheStoreLosesAtMostTheFrameOfTheKill) {
  const char* asked = std::getenv("ZORV_KILLS");
  const int kills = asked != nullptr ? std::max(1, std::atoi(asked)) : 4;
  const fs::path save = folder / "save";
  const fs::path before = folder / "before";
  std::mt19937 rng(20270103);
  std::uniform_int_distribution<int> delayMs(5, 250);
  StoreState saved;  // what the store held before this round
  int framesAhead = 0;
  int checked = 0;  // stores found after a kill and checked by SQLite
  int playing = 0;  // kills that came once the timeline showed play
  for (int round = 0; round < kills && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string seed = std::to_string(round + 1);
    fs::remove_all(before);
    if (fs::exists(save)) fs::copy(save, before, fs::copy_options::recursive);

    const fs::path killedTimeline = folder / "killed.jsonl";
    fs::remove(killedTimeline);  // a run killed before it opens its timeline leaves none
    Zorv killed(folder, "killed",
                {"play", "--save", save.string(), "--seconds", "1000000", "--seed", seed, "--timeline",
                 killedTimeline.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ASSERT_EQ(kill(killed.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(killed.pid, &status, 0), killed.pid);
    killed.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    const fs::path file = save / "progress.sqlite";
    if (fs::exists(file)) {
      EXPECT_EQ(IntegrityOf(file), "ok");
      ++checked;
    }
    Zorv reader(folder, "reader", {"play", "--save", save.string(), "--seconds", "0"});
    ASSERT_EQ(reader.Wait(), 0) << ReadText(reader.err);
    EXPECT_EQ(ReadText(reader.err), "");
    const StoreState now = PrintedProgress(ReadText(reader.out));

    // The killed run again, from the same saved game, well past what its timeline shows: a
    // stretch without events (an ad being watched) writes no lines, so the kill may have come
    // simulated seconds after the last one.
    const std::vector<nlohmann::json> shown = TimelineLines(killedTimeline);
    const std::uint64_t lastFrame = shown.empty() ? 0 : shown.back()["frame"].get<std::uint64_t>();
    const double lastTime = shown.empty() ? 0 : shown.back()["t"].get<double>();
    if (lastFrame > 1) ++playing;
    const fs::path replay = folder / "replay";
    fs::remove_all(replay);
    if (fs::exists(before)) fs::copy(before, replay, fs::copy_options::recursive);
    const fs::path replayTimeline = folder / "replay.jsonl";
    Zorv again(folder, "again",
               {"play", "--save", replay.string(), "--seconds", std::to_string(lastTime + 60), "--seed", seed,
                "--timeline", replayTimeline.string()});
    ASSERT_EQ(again.Wait(), 0) << ReadText(again.err);
    const std::vector<nlohmann::json> full = TimelineLines(replayTimeline);

    // States the store may hold: after frame lastFrame - 1, and after each later frame that
    // changed it, up to where the replay went.
    auto progressLines = [](const std::vector<nlohmann::json>& lines) {
      std::vector<std::string> kept;
      for (const auto& line : lines)
        if (line["type"] == "store" || line["type"] == "flush" || line["type"] == "scene") kept.push_back(line.dump());
      return kept;
    };
    const std::vector<std::string> killedLines = progressLines(shown);
    const std::vector<std::string> replayLines = progressLines(full);
    ASSERT_LE(killedLines.size(), replayLines.size());
    const auto differ = std::mismatch(killedLines.begin(), killedLines.end(), replayLines.begin());
    ASSERT_EQ(differ.first, killedLines.end())
        << "the replay did not play as the killed run did: " << *differ.first << " against " << *differ.second;
    std::vector<StoreState> allowed;
    StoreState state = saved;
    std::uint64_t frame = 0;
    for (const auto& line : full) {
      const std::uint64_t f = line["frame"].get<std::uint64_t>();
      // The state after frame `frame` is also the state after every frame before f that wrote
      // nothing, lastFrame - 1 among them once f reaches lastFrame.
      if (f != frame && f >= lastFrame) allowed.push_back(state);
      frame = f;
      if (line["type"] == "store") state[line["key"].get<std::string>()] = AsPrinted(line["value"]);
    }
    allowed.push_back(state);
    const auto found = std::find(allowed.begin(), allowed.end(), now);
    ASSERT_NE(found, allowed.end()) << "the store holds no state of a frame from " << lastFrame - 1 << " on; Coins "
                                    << (now.count("Coins") ? now.at("Coins") : "none") << ", at frame " << lastFrame - 1
                                    << " " << (allowed.front().count("Coins") ? allowed.front().at("Coins") : "none");
    framesAhead = std::max(framesAhead, static_cast<int>(found - allowed.begin()));
    saved = now;
  }
  std::printf(
      "%d kills, %d of them during play; %d stores checked, integrity ok; the store was at most %d "
      "changes past the killed run's timeline\n",
      kills, playing, checked, framesAhead);
}

// A run's timeline drawn by the command itself; a missing timeline is one line and exit code 2.
TEST_F(ZorvProcess, ReportDrawsTheTimelineOfARun) {
  const fs::path timeline = folder / "run.jsonl";
  const fs::path svg = folder / "run.svg";
  Zorv game(folder, "game", {"play", "--fresh", "--seconds", "20", "--timeline", timeline.string()});
  ASSERT_EQ(game.Wait(), 0) << ReadText(game.err);
  Zorv report(folder, "report", {"report", timeline.string(), "-o", svg.string()});
  EXPECT_EQ(report.Wait(), 0) << ReadText(report.err);
  EXPECT_NE(ReadText(svg).find("data-name=\"MainMenu\""), std::string::npos);
  Zorv missing(folder, "missing", {"report", (folder / "none.jsonl").string(), "-o", svg.string()});
  EXPECT_EQ(missing.Wait(), 2);
  EXPECT_EQ(ReadText(missing.err), "zorv report: cannot read " + (folder / "none.jsonl").string() + "\n");
}

TEST(StopSignals, TheFirstIsNotedTheSecondEndsTheProcessAtOnce) {
  const pid_t child = fork();
  if (child == 0) {
    InstallStopSignals();
    raise(SIGINT);
    if (StopSignal() != SIGINT) _exit(1);
    raise(SIGTERM);  // a game stuck on its way out
    _exit(2);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
}

TEST_F(ZorvProcess, CtrlCWhileTheInteractivePromptWaitsKeepsTheWin) {
  const fs::path save = folder / "save";
  Zorv game(folder, "game", {"play", "--save", save.string(), "--interactive", "--debug"}, true);
  ASSERT_TRUE(
      game.Type("wait 16.1\npress PlayBtn\nwait 4\nad close\npress Mode01Button\npress levels[0]\nwait 9.2\npress "
                "WinLevelBtn\n"));
  ASSERT_TRUE(WaitFor([&] { return ReadText(game.out).find(", won\n") != std::string::npos; })) << ReadText(game.out);
  // The prompt now waits for the next line; the signal must not leave it waiting.
  ASSERT_EQ(kill(game.pid, SIGINT), 0);
  EXPECT_EQ(game.Wait(), 130) << ReadText(game.err);
  ProgressStore store;
  ASSERT_TRUE(store.Open(save / "progress.sqlite"));
  EXPECT_EQ(store.GetInt("clearLevelsMode01"), 1);
  EXPECT_EQ(store.GetInt("Coins"), 2000);
}

TEST_F(ZorvProcess, ASecondCopyOnTheSameSaveFolderNamesTheFirstAndExitsTwo) {
  const fs::path save = folder / "save";
  Zorv first(folder, "first", {"play", "--save", save.string(), "--seconds", "1000000"});
  const std::string pid = std::to_string(first.pid) + "\n";
  ASSERT_TRUE(WaitFor([&] { return ReadText(save / "progress.lock") == pid; }));

  Zorv second(folder, "second", {"play", "--save", save.string(), "--seconds", "5"});
  EXPECT_EQ(second.Wait(), 2);
  EXPECT_EQ(ReadText(second.err), "zorv: the save folder " + save.string() + " is in use by process " +
                                      std::to_string(first.pid) +
                                      " (another zorv); use --fresh or another --save DIR\n");
  // A fresh run next to it is fine.
  Zorv fresh(folder, "fresh", {"play", "--fresh", "--seconds", "5"});
  EXPECT_EQ(fresh.Wait(), 0) << ReadText(fresh.err);

  ASSERT_EQ(kill(first.pid, SIGTERM), 0);
  EXPECT_EQ(first.Wait(), 143);
  // Once the first has gone, the folder is free again.
  Zorv third(folder, "third", {"play", "--save", save.string(), "--seconds", "5"});
  EXPECT_EQ(third.Wait(), 0) << ReadText(third.err);
}

TEST_F(ZorvProcess, FreshFoldersGoAtExitAndLeftoversOfDeadRunsAtStart) {
  // A process id that is surely gone: a child that has ended and been waited for.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const fs::path leftover = folder / ("zorv-fresh-" + std::to_string(dead) + "-abcdef");
  const fs::path alive = folder / ("zorv-fresh-" + std::to_string(getpid()) + "-abcdef");
  const fs::path foreign = folder / "zorv-fresh-notours";
  for (const fs::path& p : {leftover, alive, foreign}) {
    fs::create_directories(p);
    std::ofstream(p / "progress.sqlite") << "x";
  }

  Zorv game(folder, "game", {"play", "--fresh", "--seconds", "1000000"});
  const std::string mine = "zorv-fresh-" + std::to_string(game.pid) + "-";
  auto ownFolders = [&] {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.path().filename().string().rfind(mine, 0) == 0;
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return ownFolders() == 1; }));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(foreign));
  ASSERT_EQ(kill(game.pid, SIGINT), 0);
  EXPECT_EQ(game.Wait(), 130);
  EXPECT_EQ(ownFolders(), 0);
}

}  // namespace
}  // namespace zorv

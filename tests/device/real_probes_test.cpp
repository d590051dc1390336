// Real probes in a whole run: `zorv play` with a world whose probes are real, against a local
// server and a silent address, scripted for 20 s. The run is paced to the wall clock, so the
// verdicts come at the times the check promises on the game's clock too: 2 s after the first good
// answer, or 7 s (the timeout) + 2 s after the start when nothing answers.
// Real processes and real time, bounded: each run takes 20 s and is given 60. The runs start
// before the server's thread does (sockets already listening), so no thread is forked over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "silent_listener.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// A zorv run with its output in files, killed if it outlives the test.
class ZorvRun {
 public:
  ZorvRun(const fs::path& folder, const std::string& name, const std::vector<std::string>& args) {
    timeline = folder / (name + ".jsonl");
    const fs::path err = folder / (name + ".err");
    pid_ = fork();
    if (pid_ == 0) {
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int none = open("/dev/null", O_RDWR);
      dup2(none, 0);
      dup2(none, 1);
      dup2(e, 2);
      setenv("TMPDIR", folder.c_str(), 1);
      std::vector<std::string> all{ZORV_PATH, "play", "--fresh", "--timeline", timeline.string()};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(ZORV_PATH, argv.data());
      _exit(127);
    }
  }
  ~ZorvRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ZorvRun(const ZorvRun&) = delete;
  ZorvRun& operator=(const ZorvRun&) = delete;

  std::optional<int> Wait(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // The game-clock time of the first log line containing `text`; nullopt when none.
  [[nodiscard]] std::optional<double> FirstLog(const std::string& text) const {
    std::ifstream in(timeline);
    std::string line;
    while (std::getline(in, line)) {
      const auto json = nlohmann::json::parse(line, nullptr, false);
      if (json.is_object() && json.value("type", "") == "log" && json.value("text", "").find(text) != std::string::npos)
        return json["t"].get<double>();
    }
    return std::nullopt;
  }

  fs::path timeline;

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

TEST(RealProbesRun, VerdictsComeAtTheirTimesOnTheGamesClock) {
  httplib::Server server;
  server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");  // listening from here on
  ASSERT_GT(port, 0);
  testing::SilentListener quiet;
  ASSERT_TRUE(quiet.Ready());
  const fs::path folder = fs::path(::testing::TempDir()) / ("zorv-real-probes-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string ok = "http://127.0.0.1:" + std::to_string(port) + "/ok", silent = quiet.Url() + "silent";
  auto world = [&](const std::string& name, const std::vector<std::string>& sites) {
    nlohmann::json doc{{"probes", "real"}, {"websites", nlohmann::json::object()}};
    for (const std::string& site : sites) doc["websites"][site] = {{"status", 200}};
    const fs::path file = folder / (name + ".json");
    std::ofstream(file) << doc.dump();
    return file.string();
  };
  const std::string script = (folder / "wait.scn").string();
  std::ofstream(script) << "wait 20\n";

  // Side by side: the 20 s of each overlap.
  ZorvRun answered(folder, "answered", {"--world", world("answered", {ok, silent}), "--script", script});
  ZorvRun unanswered(folder, "unanswered", {"--world", world("unanswered", {silent}), "--script", script});
  std::thread serving([&server] { server.listen_after_bind(); });
  const std::optional<int> answeredCode = answered.Wait(std::chrono::seconds(60));
  const std::optional<int> unansweredCode = unanswered.Wait(std::chrono::seconds(60));
  server.stop();
  serving.join();
  ASSERT_EQ(answeredCode, 0);
  ASSERT_EQ(unansweredCode, 0);

  const auto working = answered.FirstLog("Working Internet at " + ok);
  ASSERT_TRUE(working) << "no verdict in 20 s";
  EXPECT_GE(*working, 2.0);
  EXPECT_LE(*working, 2.6) << "2 s after the local server's answer";
  EXPECT_TRUE(answered.FirstLog("------Internet Available------"));
  EXPECT_FALSE(answered.FirstLog("Failed Internet at " + silent)) << "the late timeout is ignored";

  const auto failed = unanswered.FirstLog("Failed Internet at " + silent);
  ASSERT_TRUE(failed) << "no verdict in 20 s";
  EXPECT_GE(*failed, 9.0);
  EXPECT_LE(*failed, 9.6) << "the 7 s timeout, then 2 s";
  const auto none = unanswered.FirstLog("------No Internet Available------");
  ASSERT_TRUE(none);
  EXPECT_NEAR(*none, *failed, 0.05);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zorv

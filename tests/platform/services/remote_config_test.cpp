/*
 * Drives the scripted remote configuration through fetch, activation and saving, with each
 * engine's clock advanced by hand. A fetch answers after the scripted latency and fills a set of
 * fetched values; only activation makes them readable and writes them to disk. A new engine on the
 * same folder starts from that file, which is how the tests imitate a second run of the program.
 * Because state survives in the folder, tests that loop over cases clear or overwrite it each
 * time.
 */
#include "platform/services/remote_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "log_capture.h"
#include "platform/engine/engine.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

struct Remote : ::testing::Test {
  void SetUp() override {
    // The test's name is part of the path, so tests do not read each other's saved values. SetUp
    // only removes what is left over and does not create the folder, which lets a test put
    // something else at that path.
    folder = fs::temp_directory_path() /
             ("zorv_remote_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  RemoteConfig& Make(Engine& engine) {
    // The saved file is read while the service is being built, so a log capture has to exist
    // before this call. The path is the same for each engine of a test, which lets a later engine
    // pick up what an earlier one saved.
    auto& remote = engine.services().Emplace<RemoteConfig>(engine.clock(), engine.log(), folder / "remote_config.json");
    RemoteConfigScript script;
    script.published = {{"Banner_Ad_Active", "true"}, {"doc", "{\"platform\":\"Android\"}"}};
    // The timing in the tests below is built around this half second.
    script.latency = 0.5;
    remote.SetScript(script);
    return remote;
  }

  fs::path folder;
};

TEST_F(Remote, EachOutcomeEndsTheTaskAndFillsTheInformationRecord) {
  struct Case {
    RemoteFetchOutcome outcome;
    bool completed, canceled, faulted;
    LastFetchStatus status;
    FetchFailureReason reason;
  };
  // How the task ended and how the fetch went are separate matters: a throttled or failed fetch
  // still completes its task, and only the record shows the failure. Only the last two rows end
  // the task as cancelled or faulted.
  const Case cases[] = {
      {RemoteFetchOutcome::Success, true, false, false, LastFetchStatus::Success, FetchFailureReason::Unknown},
      {RemoteFetchOutcome::FailureThrottled, true, false, false, LastFetchStatus::Failure,
       FetchFailureReason::Throttled},
      {RemoteFetchOutcome::FailureError, true, false, false, LastFetchStatus::Failure, FetchFailureReason::Error},
      {RemoteFetchOutcome::FailureOther, true, false, false, LastFetchStatus::Failure, FetchFailureReason::Unknown},
      {RemoteFetchOutcome::Pending, true, false, false, LastFetchStatus::Pending, FetchFailureReason::Unknown},
      {RemoteFetchOutcome::Cancelled, false, true, false, LastFetchStatus::Failure, FetchFailureReason::Unknown},
      {RemoteFetchOutcome::Faulted, false, false, true, LastFetchStatus::Failure, FetchFailureReason::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    // Without this, the values activated and saved in the Success row would be loaded by the later
    // rows and GetBool would answer true there.
    fs::remove_all(folder);
    Engine engine;
    RemoteConfig& remote = Make(engine);
    RemoteConfigScript script = remote.Script();
    script.outcome = c.outcome;
    script.throttleSeconds = 60;
    remote.SetScript(script);
    std::optional<RemoteFetchTask> task;
    double at = -1;
    // The returned optional holds an error that prevented the start; empty means the fetch is
    // under way and the callback will report its end.
    EXPECT_FALSE(remote
                     .FetchAsync(0,
                                 [&](const RemoteFetchTask& t) {
                                   task = t;
                                   at = engine.clock().RealTime();
                                 })
                     .has_value());
    // 0.4 s and then 0.6 s lie on either side of the 0.5 s latency, so the answer is shown to come
    // neither early nor late.
    engine.RunSeconds(0.4);
    EXPECT_FALSE(task.has_value());
    engine.RunSeconds(0.2);
    ASSERT_TRUE(task.has_value());
    // Completions run inside frames, so the answer may come up to one frame step after the exact
    // time.
    EXPECT_NEAR(at, 0.5, engine.settings().frameStep + 1e-9);
    EXPECT_EQ(task->IsCompleted, c.completed);
    EXPECT_EQ(task->IsCanceled, c.canceled);
    EXPECT_EQ(task->IsFaulted, c.faulted);
    EXPECT_EQ(remote.Info().lastFetchStatus, c.status);
    EXPECT_EQ(remote.Info().lastFetchFailureReason, c.reason);
    if (c.outcome == RemoteFetchOutcome::FailureThrottled) {
      // The end of throttling counts from the answer, not from the request: an answer at 0.5 s
      // gives 60.5 s.
      EXPECT_NEAR(remote.Info().throttledEndTime, at + 60, 1e-9);
    }
    if (c.outcome == RemoteFetchOutcome::Success) {
      EXPECT_NEAR(remote.Info().fetchTime, at, 1e-9);
    }
    // Only a successful fetch has anything to activate.
    EXPECT_EQ(remote.ActivateNow(), c.outcome == RemoteFetchOutcome::Success);
    EXPECT_EQ(remote.GetBool("Banner_Ad_Active"), c.outcome == RemoteFetchOutcome::Success);
  }
}

TEST_F(Remote, AStartErrorAndANeverEndingFetchRunNoCompletion) {
  Engine engine;
  RemoteConfig& remote = Make(engine);
  int completions = 0;
  RemoteConfigScript script = remote.Script();
  script.outcome = RemoteFetchOutcome::ThrowOnStart;
  remote.SetScript(script);
  const auto error = remote.FetchAsync(0, [&](const RemoteFetchTask&) { ++completions; });
  // A fetch that cannot start reports through the return value alone, so the caller must check it;
  // waiting for the callback would wait forever.
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->empty());
  script.outcome = RemoteFetchOutcome::Never;
  remote.SetScript(script);
  EXPECT_FALSE(remote.FetchAsync(0, [&](const RemoteFetchTask&) { ++completions; }).has_value());
  engine.RunSeconds(30);
  EXPECT_EQ(completions, 0);
  // The attempt that failed to start is counted as well as the one that never ends.
  EXPECT_EQ(remote.FetchCount(), 2);
  EXPECT_EQ(remote.Info().lastFetchStatus, LastFetchStatus::Pending);
}

// A successful script cannot bring values while the network is off: off at the start, or
// switched off before the answer, the fetch fails with an error; back on, the next one succeeds.
TEST_F(Remote, AFetchWhileTheNetworkIsOffFailsWithAnError) {
  struct Case {
    const char* name;
    bool offAtStart, offBeforeAnswer;
    LastFetchStatus status;
  } cases[] = {
      {"off at the start", true, false, LastFetchStatus::Failure},
      {"off before the answer", false, true, LastFetchStatus::Failure},
      {"on throughout", false, false, LastFetchStatus::Success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    Engine engine;
    RemoteConfig& remote = Make(engine);
    remote.SetNetworkDown(c.offAtStart);
    std::optional<RemoteFetchTask> task;
    ASSERT_FALSE(remote.FetchAsync(0, [&](const RemoteFetchTask& t) { task = t; }).has_value());
    // Stops halfway through the 0.5 s latency, so the switches below happen while the fetch is
    // under way. The 0.5 s that follow carry the clock to 0.75 s, past the answer.
    engine.RunSeconds(0.25);
    if (c.offBeforeAnswer) remote.SetNetworkDown(true);
    if (c.offAtStart) remote.SetNetworkDown(false);  // back on too late for this fetch
    engine.RunSeconds(0.5);
    ASSERT_TRUE(task.has_value());
    EXPECT_EQ(remote.Info().lastFetchStatus, c.status);
    if (c.status == LastFetchStatus::Failure) {
      EXPECT_EQ(remote.Info().lastFetchFailureReason, FetchFailureReason::Error);
      EXPECT_FALSE(remote.ActivateNow());
      EXPECT_FALSE(remote.GetBool("Banner_Ad_Active"));
    }
  }
}

TEST_F(Remote, ValuesReadOnlyOnceActivatedAndActivationEndsInALaterFrame) {
  Engine engine;
  RemoteConfig& remote = Make(engine);
  bool activated = false;
  // Starts as true so that false afterwards proves the completion ran and read the value before
  // activation.
  bool readInCompletion = true;
  remote.FetchAsync(0, [&](const RemoteFetchTask&) {
    remote.ActivateAsync([&](bool changed) { activated = changed; });
    readInCompletion = remote.GetBool("Banner_Ad_Active");  // not active yet
  });
  // Must stop at the frame that completes the fetch. One frame more would finish the activation,
  // and the checks of the state in between would fail.
  engine.RunSeconds(0.5);
  EXPECT_FALSE(readInCompletion);
  // Fetched and active values are kept apart: the key is already in the first set and not yet in
  // the second.
  EXPECT_EQ(remote.FetchedValues().count("Banner_Ad_Active"), 1u);
  EXPECT_FALSE(remote.HasValue("Banner_Ad_Active"));
  engine.RunFrame();
  EXPECT_TRUE(activated);
  EXPECT_TRUE(remote.GetBool("Banner_Ad_Active"));
  EXPECT_EQ(remote.GetString("doc"), "{\"platform\":\"Android\"}");
  // Text that is not a boolean reads as false, just like a missing key; HasValue is the way to
  // tell whether a key is there.
  EXPECT_FALSE(remote.GetBool("doc"));
  EXPECT_EQ(remote.GetString("absent"), "");
  EXPECT_FALSE(remote.GetBool("absent"));
}

TEST_F(Remote, ActivatedValuesPersistAcrossRunsAndAFailedFetchKeepsThem) {
  {
    // The inner block destroys this engine before the next one is built, so the second run can
    // know the values only from the file.
    Engine first;  // a first run reads every switch off until an activation
    RemoteConfig& remote = Make(first);
    EXPECT_TRUE(remote.AllValues().empty());
    remote.FetchAsync(0, [&](const RemoteFetchTask&) { remote.ActivateAsync(); });
    first.RunSeconds(1);
    EXPECT_TRUE(remote.GetBool("Banner_Ad_Active"));
  }
  EXPECT_TRUE(fs::exists(folder / "remote_config.json"));
  // Saving goes through a temporary file beside the real one, and none may remain once the save is
  // done.
  EXPECT_FALSE(fs::exists(folder / "remote_config.json.tmp"));
  {
    Engine second;
    RemoteConfig& remote = Make(second);
    // Read before any fetch, so this value can only come from the saved file.
    EXPECT_TRUE(remote.GetBool("Banner_Ad_Active"));
    RemoteConfigScript script = remote.Script();
    script.outcome = RemoteFetchOutcome::FailureError;
    remote.SetScript(script);
    // The completion asks for activation even though the fetch failed. With nothing new fetched,
    // that must leave the active values as they were and not empty them.
    remote.FetchAsync(0, [&](const RemoteFetchTask&) { remote.ActivateAsync(); });
    second.RunSeconds(1);
    EXPECT_TRUE(remote.GetBool("Banner_Ad_Active"));
  }
}

TEST_F(Remote, ADamagedFileIsLoggedAndIgnored) {
  fs::create_directories(folder);
  // Well-formed JSON with 100000 nested arrays. It must be turned down like the other texts,
  // without recursion deep enough to exhaust the stack.
  const std::string deep = R"({"active": {"k": )" + std::string(100000, '[') + std::string(100000, ']') + "}}";
  // Each text breaks a different rule: not JSON, active not an object, a value that is not a
  // string, a top level that is not an object, and nesting that is too deep. Each must give one
  // warning and no values.
  for (const std::string& text : {std::string("not json"), std::string("{\"active\": [1]}"),
                                  std::string("{\"active\": {\"k\": 3}}"), std::string("[]"), deep}) {
    SCOPED_TRACE(text.substr(0, 40));
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the service reads the file. Opening it also discards the text of the previous case.
    std::ofstream(folder / "remote_config.json") << text;
    Engine engine;
    testing_support::LogCapture capture(engine.log(), testing_support::LogCapture::Keep::Warnings);
    auto& warnings = capture.lines;
    RemoteConfig& remote = Make(engine);
    EXPECT_TRUE(remote.AllValues().empty());
    EXPECT_EQ(warnings.size(), 1u);
  }
}

TEST_F(Remote, AFileThatCannotBeWrittenSaysWhy) {
  // Puts a plain file where the folder belongs, so opening anything beneath it fails with the "Not
  // a directory" text expected below. TearDown removes it like a folder.
  std::ofstream(folder) << "a file where the save folder should be";
  Engine engine;
  testing_support::LogCapture capture(engine.log(), testing_support::LogCapture::Keep::Errors);
  auto& errors = capture.lines;
  // Setting an active value saves at once, without a fetch or an activation, so the write error is
  // logged during this call.
  Make(engine).SetActiveValue("Banner_Ad_Active", "false");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Remote configuration: cannot write " + (folder / "remote_config.json.tmp").string() +
                           ": Not a directory; the active values hold for this run only");
  EXPECT_TRUE(engine.services().Find<RemoteConfig>()->GetBool("Banner_Ad_Active") == false);
}

}  // namespace
}  // namespace zorv

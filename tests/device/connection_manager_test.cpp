// The internet check on scripted answers (the simulated clock) and against a real local server.
#include "device/connection_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "engine_fixture.h"
#include "local_http_server.h"
#include "platform/services/main_thread_dispatcher.h"

namespace zorv {
namespace {

using ZorvInternetAvailability::ConnectionManager;
using ZorvInternetAvailability::ConnectionResult;
using ZorvInternetAvailability::Network;

// The same strings serve as site list, script keys and expected log text, so a script set under
// any other spelling would not apply to the probe.
const std::string kGoogle = "https://www.google.com/generate_204";
const std::string kBaidu = "https://www.baidu.com/";

// Latency is in seconds of the simulated clock. A status other than 2xx still arrives as an
// answer, and the check has to judge it a failure.
HttpScript Answer(double latency, long status = 200) {
  HttpScript s;
  s.status = status;
  s.latency = latency;
  return s;
}
// No answer ever comes, so such a probe ends only by its timeout or by being cancelled.
HttpScript Never() {
  HttpScript s;
  s.never = true;
  return s;
}
// A transfer that breaks without an HTTP answer: the error text is set and the status is left at
// its default.
HttpScript Failure(std::string error, double latency) {
  HttpScript s;
  s.error = std::move(error);
  s.latency = latency;
  return s;
}

struct Verdict {
  ConnectionResult result;
  double at;  // real time
};

// An engine on simulated time with scripted HTTP answers, where each request's verdict is
// collected together with the moment it was heard.
class ConnectivityTest : public testing_support::EngineFixture {
 protected:
  // The frame after LoadScene brings the splash up before a test asks, so a check starts inside a
  // running scene.
  void SetUp() override {
    engine.AddScene("Splash", [](Engine&) {});
    engine.AddScene("Menu", [](Engine&) {});
    engine.LoadScene("Splash");
    engine.RunFrame();
    // The engine's services own the client; http only points at it. The cast is valid because the
    // object was created as this type right here.
    http = &static_cast<ScriptedHttpClient&>(
        engine.services().Set<HttpClient>(std::make_unique<ScriptedHttpClient>(engine.clock())));
    RegisterWebsiteSettingsData(engine.resources(), {kGoogle, kBaidu});
  }
  // The callback may run inside the call or many frames later, so verdicts are stored in the order
  // heard, which need not be the order asked.
  void Ask() {
    Network::IsAvailable([this](ConnectionResult r) { verdicts.push_back({r, engine.clock().RealTime()}); });
  }
  [[nodiscard]] int LogCount(std::string_view text) const { return capture.TimesLogged(text); }

  ScriptedHttpClient* http = nullptr;
  std::vector<Verdict> verdicts;
};

TEST_F(ConnectivityTest, VerdictsOfTwoProbes) {
  struct Case {
    const char* name;
    HttpScript google, baidu;
    ConnectionResult result;
    // The verdict falls 2 s after the first good answer, or after the last failure if there is
    // none: 0.2 + 2 = 2.2 with a slower answer at 0.5, and 3 + 2 = 5 when both fail. The 9 s case
    // leaves 7 s for the silent probe to time out.
    double at;  // seconds after the request
    // A log line that must appear exactly once, or null where the log is not checked.
    const char* working;
  } cases[] = {
      {"a timeout and a 1 s answer", Never(), Answer(1), ConnectionResult::Working, 3,
       "=============== BAIDU IS WORKING ==============="},
      {"the faster of two answers", Answer(0.5), Answer(0.2), ConnectionResult::Working, 2.2,
       "=============== BAIDU IS WORKING ==============="},
      {"both fail", Answer(0.5, 500), Failure("Connection reset", 3), ConnectionResult::CannotReachWebsite, 5, nullptr},
      {"404 is a failure", Answer(0.1, 404), Never(), ConnectionResult::CannotReachWebsite, 9, nullptr},
      {"404 beside a good answer", Answer(0, 404), Answer(4), ConnectionResult::Working, 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This flag is static and a successful case leaves it true; without the reset the next case
    // would be turned away without probing.
    AdConstants::isInternetAvaialble = false;
    verdicts.clear();
    logLines.clear();
    http->Script(kGoogle, c.google);
    http->Script(kBaidu, c.baidu);
    // The cases share one engine whose clock keeps running, so times are measured from here.
    const double start = engine.clock().RealTime();
    Ask();
    EXPECT_TRUE(AdConstants::isInternetBeingChecked);
    // Longer than the slowest verdict at 9 s, so a second, unwanted verdict would have time to
    // show up.
    engine.RunSeconds(12);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].result, c.result);
    // A verdict can only be given on a frame, so it may miss the exact time by about one frame
    // step.
    EXPECT_NEAR(verdicts[0].at - start, c.at, 1.5 * engine.settings().frameStep);
    EXPECT_FALSE(AdConstants::isInternetBeingChecked);
    EXPECT_EQ(AdConstants::isInternetAvaialble, c.result == ConnectionResult::Working);
    if (c.working) {
      EXPECT_EQ(LogCount(c.working), 1);
    }
  }
}

// Four requests are made, but only the first may probe; the others are answered inside their own
// call.
TEST_F(ConnectivityTest, ARequestWhileOneRunsOrAfterSuccessProbesNothing) {
  http->Script(kGoogle, Answer(1));
  http->Script(kBaidu, Answer(1));
  Ask();
  Ask();  // the same frame: the check is already marked
  EXPECT_EQ(http->Requests().size(), 2u);
  // The entry belongs to the second request, as the first is still waiting for its probes.
  ASSERT_EQ(verdicts.size(), 1u);
  // Whatever its name suggests, this is the result a request gets when it is turned away, here
  // because a check is running.
  EXPECT_EQ(verdicts[0].result, ConnectionResult::NetorkCardDisabled);
  engine.RunSeconds(1);
  Ask();
  engine.RunSeconds(3);
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_EQ(verdicts[1].result, ConnectionResult::NetorkCardDisabled);
  EXPECT_EQ(verdicts[2].result, ConnectionResult::Working);
  // No check is running now; the earlier success alone is enough to turn this request away.
  Ask();
  EXPECT_EQ(verdicts.back().result, ConnectionResult::NetorkCardDisabled);
  EXPECT_EQ(http->Requests().size(), 2u);
  // Matches the two probes sent, not the four requests made.
  EXPECT_EQ(http->CookieClears(), 2);
  EXPECT_EQ(LogCount("=============== Checking Internet at " + kGoogle + " ==============="), 1);
  EXPECT_EQ(LogCount("=============== GOOGLE IS WORKING ==============="), 1);
  EXPECT_NE(MainThreadDispatcher::Find(engine), nullptr);
}

TEST_F(ConnectivityTest, AfterAFailedCheckTheNextProbesAgainAndLateProbesAreIgnored) {
  http->Script(kGoogle, Answer(0, 503));
  http->Script(kBaidu, Answer(0, 503));
  Ask();
  // Both probes fail at once, so the verdict comes at about 2 s, within these 3.
  engine.RunSeconds(3);
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].result, ConnectionResult::CannotReachWebsite);

  http->Script(kGoogle, Answer(0.5));
  // The verdict is due at 0.5 + 2 = 2.5 s and this failure at 6 s. The 10 s run covers both, so a
  // late probe that added a verdict or withdrew the success would be caught.
  http->Script(kBaidu, Answer(6, 503));  // fails long after the verdict
  Ask();
  engine.RunSeconds(10);
  // Two probes for each check: a failed check, unlike a successful one, does not block the next.
  EXPECT_EQ(http->Requests().size(), 4u);
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[1].result, ConnectionResult::Working);
  EXPECT_TRUE(AdConstants::isInternetAvaialble);
}

TEST_F(ConnectivityTest, ACheckEndingWithItsSceneLeavesNoMarkBehind) {
  http->Script(kGoogle, Never());
  http->Script(kBaidu, Never());
  Ask();
  engine.RunSeconds(1);
  engine.LoadScene("Menu");  // the splash leaves before a probe can finish
  engine.RunFrame();
  // The mark is static and outlives the scene. Left set, it would have every later request turned
  // away as if a check were still running.
  EXPECT_FALSE(AdConstants::isInternetBeingChecked);
  EXPECT_FALSE(ConnectionManager::instance);
  // The probes are gone from the client too, so none can call back into the destroyed manager.
  EXPECT_EQ(http->InFlight(), 0u);
  engine.RunFrames(2);
  // The caller still hears once, a frame later, and never again from the dropped probes.
  engine.RunSeconds(10);
  // Ten seconds exceed the probes' timeout, so exactly one verdict shows that the caller was
  // neither forgotten nor told twice.
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].result, ConnectionResult::CannotReachWebsite);
  EXPECT_FALSE(AdConstants::isInternetAvaialble);
  verdicts.clear();

  // The other site is still scripted to stay silent; one good answer is enough, with the verdict
  // at 0.5 + 2 = 2.5 s.
  http->Script(kGoogle, Answer(0.5));
  Ask();
  engine.RunSeconds(3);
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].result, ConnectionResult::Working);
  // The earlier manager went with its scene, so this request had to set up a new one.
  EXPECT_EQ(ConnectionManager::instance->gameObject().Name(), "ConnectionManager");
}

// No frame is run here: with nothing to probe, the callback has to be called before IsAvailable
// returns.
TEST(ConnectivityNothingToProbeTest, IsReportedAtOnce) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> sites;  // nullopt: no resource at all
    bool httpClient;
  } cases[] = {
      {"empty list", std::vector<std::string>{}, true},
      {"no list resource", std::nullopt, true},
      {"no HTTP client", std::vector<std::string>{kGoogle}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    std::vector<ConnectionResult> heard;
    if (c.sites) RegisterWebsiteSettingsData(engine.resources(), *c.sites);
    if (c.httpClient) engine.services().Set<HttpClient>(std::make_unique<ScriptedHttpClient>(engine.clock()));
    Network::IsAvailable([&heard](ConnectionResult r) { heard.push_back(r); });
    EXPECT_EQ(heard, std::vector<ConnectionResult>{ConnectionResult::CannotReachWebsite});
    EXPECT_FALSE(AdConstants::isInternetBeingChecked);
    Network::IsAvailable([&heard](ConnectionResult r) { heard.push_back(r); });
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.back(), ConnectionResult::CannotReachWebsite);  // probed again, not "being checked"
  }
}

// Real transfers: the verdict comes 2 s after the fastest good answer, within one frame.
class RecordingHttpClient final : public HttpClient {
 public:
  explicit RecordingHttpClient(const Clock& clock) : clock_(clock) {}
  // Notes the time before handing the result on, so a recorded answer is never later than the
  // check's own reaction to it. Failed results pass through unrecorded.
  HttpRequestId Get(std::string url, double timeout, HttpCallback done) override {
    return real_.Get(std::move(url), timeout, [this, done = std::move(done)](const HttpResult& r) {
      if (r.ok) goodAnswers.push_back(clock_.RealTime());
      done(r);
    });
  }
  // Get returns the ids of real_ unchanged, so they can be handed back to it as they are.
  void Cancel(HttpRequestId id) override { real_.Cancel(id); }
  void ClearCookies() override { real_.ClearCookies(); }
  [[nodiscard]] std::size_t InFlight() const noexcept override { return real_.InFlight(); }
  // The engine knows only this wrapper as its service, so real_ gets its turn in the frame through
  // this call.
  void ServicePhase(Engine& engine) override { real_.ServicePhase(engine); }

  std::vector<double> goodAnswers;

 private:
  const Clock& clock_;
  // Declared last, so it is destroyed first, while goodAnswers and the clock reference used by its
  // callbacks still exist.
  CurlHttpClient real_;
};

TEST(ConnectivityRealServerTest, JudgesARealServer) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Ready());
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    ConnectionResult result;
  } cases[] = {
      {"1 s answer beside 404, reset and silence",
       {"/status/404", "reset", "/never", "/slow"},
       ConnectionResult::Working},
      {"404 and 500 and reset", {"/status/404", "/status/500", "reset"}, ConnectionResult::CannotReachWebsite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    std::vector<std::string> sites;
    // "reset" is a marker and not a path: it selects the server's address for dropped connections.
    for (const std::string& p : c.paths) sites.push_back(p == "reset" ? server.ResetUrl() : server.Url(p));
    RegisterWebsiteSettingsData(engine.resources(), sites);
    auto& http = static_cast<RecordingHttpClient&>(
        engine.services().Set<HttpClient>(std::make_unique<RecordingHttpClient>(engine.clock())));
    std::optional<Verdict> verdict;
    Network::IsAvailable([&](ConnectionResult r) { verdict = Verdict{r, engine.clock().RealTime()}; });

    // Frames paced by the wall clock, bounded.
    using Wall = std::chrono::steady_clock;
    // The good answer takes about 1 s and the verdict 2 s more, so 6 s is ample, and the silent
    // site must not hold the verdict back.
    const auto deadline = Wall::now() + std::chrono::seconds(6);
    auto last = Wall::now();
    double longestFrame = 0;
    while (!verdict && Wall::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const auto now = Wall::now();
      // The engine is stepped by the wall time that really passed, so its clock keeps pace with
      // the real transfers.
      const double delta = std::chrono::duration<double>(now - last).count();
      longestFrame = std::max(longestFrame, delta);
      last = now;
      engine.RunFrame(delta);
    }
    // Stops the case if the deadline passed without a verdict, since the lines below dereference
    // it.
    ASSERT_TRUE(verdict.has_value());
    EXPECT_EQ(verdict->result, c.result);
    if (c.result == ConnectionResult::Working) {
      ASSERT_FALSE(http.goodAnswers.empty());
      // Answers are recorded as they arrive, so the front one is the fastest.
      const double settle = verdict->at - http.goodAnswers.front();
      EXPECT_GE(settle, 2.0);
      // At most one frame late: with a longest frame of 0.02 s the limit is 2.02 s. The tiny extra
      // absorbs rounding in the summed times.
      EXPECT_LE(settle, 2.0 + longestFrame + 1e-9);
    }
    EXPECT_FALSE(AdConstants::isInternetBeingChecked);
  }
}

}  // namespace
}  // namespace zorv

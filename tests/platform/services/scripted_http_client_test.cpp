/*
 * Checks the scripted HTTP client, which answers from prepared replies as the engine's real-time
 * clock advances and opens no connection. A test scripts an address, calls Get and then runs
 * frames; callbacks run inside those frames, in the order their requests were made when they fall
 * due together. The later tests cover what callbacks may do to the client, such as cancelling
 * another request or throwing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"
#include "platform/services/http_client.h"

namespace zorv {
namespace {

struct ScriptedHttp : ::testing::Test {
  Engine engine;
  // The engine owns the client as its HttpClient service and advances it in each frame, which is
  // why no test calls Poll. The cast is valid because the object was created as this type in the
  // same expression.
  ScriptedHttpClient& http = static_cast<ScriptedHttpClient&>(
      engine.services().Set<HttpClient>(std::make_unique<ScriptedHttpClient>(engine.clock())));
};

TEST_F(ScriptedHttp, AnswersOnTheRealTimeClockAsScripted) {
  // The values are status, body, error text, delay in seconds and whether the answer never comes.
  http.Script("https://ok", {200, "fine", "", 1.0, false});
  http.Script("https://missing", {404, "", "", 0.5, false});
  http.Script("https://broken", {200, "", "Connection reset by peer", 0.25, false});
  http.Script("https://silent", {200, "", "", 0, true});
  http.Script("https://late", {200, "", "", 9, false});
  struct Case {
    const char* url;
    double timeout;
    bool ok;
    long status;
    double at;  // real time of the answer
  };
  // The answer time is the smaller of delay and timeout: a delay of 9 with a timeout of 7 fails at
  // 7.0. An error text overrides the scripted status, so 200 becomes 0, and an address without a
  // script fails with no delay.
  const std::vector<Case> cases = {
      {"https://ok", 7, true, 200, 1.0},     {"https://missing", 7, false, 404, 0.5},
      {"https://broken", 7, false, 0, 0.25}, {"https://silent", 7, false, 0, 7.0},
      {"https://late", 7, false, 0, 7.0},    {"https://unscripted", 7, false, 0, 0},
  };
  std::vector<std::optional<double>> answeredAt(cases.size());
  std::vector<HttpResult> results(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    http.Get(cases[i].url, cases[i].timeout, [&, i](const HttpResult& r) {
      answeredAt[i] = engine.clock().RealTime();
      results[i] = r;
    });
  for (const auto& a : answeredAt) EXPECT_FALSE(a.has_value());  // never inside Get
  // Eight seconds pass the 7 s timeout, so the silent and the late address have both been reported
  // by then.
  engine.RunSeconds(8);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].url);
    ASSERT_TRUE(answeredAt[i].has_value());
    EXPECT_EQ(results[i].ok, cases[i].ok);
    EXPECT_EQ(results[i].status, cases[i].status);
    EXPECT_EQ(results[i].error.empty(), cases[i].ok);
    // elapsed holds the exact scripted time, whereas the callback waits for the next frame. An
    // answer due at 0.25 therefore reports 0.25 even if it is delivered up to one frame later.
    EXPECT_NEAR(results[i].elapsed, cases[i].at, 1e-9);
    EXPECT_GE(*answeredAt[i], cases[i].at - 1e-9);
    EXPECT_LT(*answeredAt[i], cases[i].at + engine.settings().frameStep + 1e-9);  // within one frame
  }
  EXPECT_EQ(results[0].body, "fine");
  EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(ScriptedHttp, CancelNetworkDownAndCookiesAreHonoured) {
  http.Script("https://ok", {200, "", "", 0.5, false});
  int answers = 0;
  const HttpRequestId first = http.Get("https://ok", 7, [&](const HttpResult&) { ++answers; });
  http.Cancel(first);
  http.SetNetworkDown(true);
  std::optional<HttpResult> down;
  // The address is scripted to succeed, so the failure can only come from the network being down.
  http.Get("https://ok", 7, [&](const HttpResult& r) { down = r; });
  http.ClearCookies();
  engine.RunSeconds(1);
  EXPECT_EQ(answers, 0);
  ASSERT_TRUE(down.has_value());
  EXPECT_FALSE(down->ok);
  EXPECT_EQ(http.CookieClears(), 1);
  // Requests keeps cancelled and failed requests too, so index 1 is the one made while the network
  // was down.
  ASSERT_EQ(http.Requests().size(), 2u);
  EXPECT_DOUBLE_EQ(http.Requests()[1].timeout, 7);
}

TEST_F(ScriptedHttp, ACallbackMayCancelAnotherAnswerDueInTheSameFrame) {
  http.Script("https://a", {200, "", "", 0.5, false});
  http.Script("https://b", {200, "", "", 0.5, false});
  // Filled in after the first callback has captured it. That works because callbacks do not run
  // inside Get, so the id is set before it is used.
  HttpRequestId second = 0;
  int secondAnswers = 0;
  http.Get("https://a", 7, [&](const HttpResult&) { http.Cancel(second); });
  second = http.Get("https://b", 7, [&](const HttpResult&) { ++secondAnswers; });
  // Both answers fall due at 0.5 s. The first callback cancels the second after it is due but
  // before it is delivered, so delivery must check again before each callback.
  engine.RunSeconds(1);
  EXPECT_EQ(secondAnswers, 0);
}

TEST_F(ScriptedHttp, AThrowingCallbackIsLoggedAndOthersStillAnswer) {
  http.Script("https://a", {200, "", "", 0, false});
  testing_support::LogCapture capture(engine.log(), testing_support::LogCapture::Keep::Errors);
  auto& errors = capture.lines;
  bool secondRan = false;
  http.Get("https://a", 7, [](const HttpResult&) { throw std::runtime_error("boom"); });
  http.Get("https://a", 7, [&](const HttpResult&) { secondRan = true; });
  // A delay of 0 makes both answers due in this one frame. The exception is caught for each
  // callback, so it costs one log line and not the second answer.
  engine.RunFrame();
  EXPECT_TRUE(secondRan);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

}  // namespace
}  // namespace zorv

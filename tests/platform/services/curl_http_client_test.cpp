// Real transfers against a local server. These use real time, bounded: the slowest case is the
// 1 s answer; a stuck transfer fails the test at its deadline instead of hanging it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "local_http_server.h"
#include "platform/services/http_client.h"

namespace zorv {
namespace {

using Clock = std::chrono::steady_clock;

// Polls until every request has answered or `most` has passed.
void PollUntil(CurlHttpClient& client, const std::function<bool()>& done, std::chrono::milliseconds most) {
  // Tests the condition before the first poll, so a condition that already holds costs no wait.
  // Running out of time is not reported here, so each caller has to check its own results
  // afterwards.
  const auto deadline = Clock::now() + most;
  while (!done() && Clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(CurlHttpClient, JudgesEachAnswerOfARealServer) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Ready());
  struct Case {
    std::string name;
    std::string url;
    double timeout;
    bool ok;
    long status;
    double minElapsed, maxElapsed;
  };
  // A status other than 200 still counts as an answer, so its code is kept although ok is false; a
  // timeout, a reset or a refused connection has no HTTP status and reports 0. Lower bounds sit a
  // little under the nominal time (0.9 for the 1 s answer, 0.35 for the 0.4 s timeout) and upper
  // bounds leave room for a busy machine.
  const std::vector<Case> cases = {
      {"200", server.Url("/ok"), 5, true, 200, 0, 1},
      {"404", server.Url("/status/404"), 5, false, 404, 0, 1},
      {"500", server.Url("/status/500"), 5, false, 500, 0, 1},
      {"answer after 1 s", server.Url("/slow"), 5, true, 200, 0.9, 3},
      {"no answer: client timeout", server.Url("/never"), 0.4, false, 0, 0.35, 2},
      {"connection reset", server.ResetUrl(), 5, false, 0, 0, 1},
      {"nobody listening", "http://127.0.0.1:1/", 5, false, 0, 0, 1},
  };
  CurlHttpClient client;
  // Answers arrive in a different order from the requests, so each callback writes to the slot of
  // its own index. An empty slot means no answer came, which differs from an answer that failed.
  std::vector<std::optional<HttpResult>> results(cases.size());
  // All at once: none waits for another.
  for (std::size_t i = 0; i < cases.size(); ++i)
    client.Get(cases[i].url, cases[i].timeout, [&results, i](const HttpResult& r) { results[i] = r; });
  // Get only starts a transfer. Even the refused connection still counts as in flight until a Poll
  // has reported it.
  EXPECT_EQ(client.InFlight(), cases.size());
  // The limit of 6 s lies above the longest request timeout of 5 s, so the client's own timeouts
  // come first.
  PollUntil(
      client, [&] { return client.InFlight() == 0; }, std::chrono::seconds(6));

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(results[i].has_value());
    const HttpResult& r = *results[i];
    EXPECT_EQ(r.ok, cases[i].ok);
    EXPECT_EQ(r.status, cases[i].status);
    EXPECT_EQ(r.error.empty(), cases[i].ok) << r.error;
    EXPECT_GE(r.elapsed, cases[i].minElapsed);
    EXPECT_LE(r.elapsed, cases[i].maxElapsed);
  }
  // Rows 0 and 3 are "200" and "answer after 1 s"; moving rows in the table means changing these
  // indexes.
  EXPECT_EQ(results[0]->body, "hello");
  EXPECT_EQ(results[3]->body, "late");
}

TEST(CurlHttpClient, CancelledRequestNeverAnswersAndClearedCookiesAreNotSent) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Ready());
  CurlHttpClient client;
  bool cancelledAnswered = false;
  // The server takes about 1 s over this path, so the request is still unanswered when it is
  // cancelled on the next line.
  const HttpRequestId slow = client.Get(server.Url("/slow"), 5, [&](const HttpResult&) { cancelledAnswered = true; });
  client.Cancel(slow);
  EXPECT_EQ(client.InFlight(), 0u);

  // Runs one request to its end before returning, so the cookie from one answer is stored before
  // the next request is sent.
  auto fetch = [&](const std::string& path) {
    std::optional<HttpResult> out;
    client.Get(server.Url(path), 5, [&](const HttpResult& r) { out = r; });
    PollUntil(
        client, [&] { return out.has_value(); }, std::chrono::seconds(3));
    return out;
  };
  ASSERT_TRUE(fetch("/set-cookie").has_value());
  auto withCookie = fetch("/cookie");
  ASSERT_TRUE(withCookie.has_value());
  // The body of /cookie shows what cookie the client sent, so the same path serves to prove both
  // that it was kept and that it was cleared.
  EXPECT_EQ(withCookie->body, "zorv=1");
  client.ClearCookies();
  auto afterClear = fetch("/cookie");
  ASSERT_TRUE(afterClear.has_value());
  EXPECT_EQ(afterClear->body, "");
  // Checked last, because the fetches above polled the same client many times and a cancelled
  // request that was still alive could have answered during them.
  EXPECT_FALSE(cancelledAnswered);
}

TEST(CurlHttpClient, NetworkDownFailsAtTheNextPollWithoutTouchingTheNetwork) {
  CurlHttpClient client;
  client.SetNetworkDown(true);
  std::optional<HttpResult> out;
  client.Get("http://127.0.0.1:1/", 5, [&](const HttpResult& r) { out = r; });
  EXPECT_FALSE(out.has_value());  // never inside Get
  // A single Poll without waiting is enough, since the failure does not depend on a transfer.
  client.Poll();
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(out->ok);
  EXPECT_FALSE(out->error.empty());
}

}  // namespace
}  // namespace zorv

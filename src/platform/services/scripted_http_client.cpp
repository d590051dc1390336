/*
 * Answers HTTP requests from scripts keyed by exact URL, without touching the network. Get decides
 * the whole result and its due time at once and queues it; Finish, run from the service phase,
 * delivers what has come due. A callback therefore never runs inside Get, even for an immediate
 * failure. Cancel works on the queue and also on the batch being delivered.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "platform/engine/clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/services/http_client.h"

namespace zorv {
namespace {
// Frames advance real time in binary steps; a latency of 1 s is due on the frame that reaches it.
constexpr double kEpsilon = 1e-9;

// Cuts the scheme, port, path and query for the error text: "host:80/x" has no scheme, so the
// start is 0, the colon is found at 4 and "host" remains.
std::string Host(const std::string& url) {
  std::size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  const std::size_t end = url.find_first_of("/:?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
}  // namespace

HttpRequestId ScriptedHttpClient::Get(std::string url, double timeoutSeconds, HttpCallback done) {
  const double now = clock_->RealTime();
  const HttpRequestId id = nextId_++;
  requests_.push_back(Request{url, timeoutSeconds, now});

  // The due time starts as now, so an unresolved host fails at the next Finish.
  Pending p{id, now, now, url, {}, std::move(done)};
  const bool timed = timeoutSeconds > 0;
  auto it = scripts_.find(url);
  if (networkDown_ || it == scripts_.end()) {
    p.result.error = "Could not resolve host: " + Host(url);
  } else if (const HttpScript& s = it->second; s.never || (timed && s.latency > timeoutSeconds)) {
    if (!timed) {
      p.dueAt = -1;  // no timeout and no answer: only Cancel ends it
    } else {
      // Only a latency above the timeout gets here: with a timeout of 5, latency 6 fails after 5
      // seconds, while latency 5 still answers.
      p.dueAt = now + timeoutSeconds;
      p.result.error = "Timeout was reached";
    }
  } else {
    p.dueAt = now + std::max(0.0, s.latency);
    // A scripted error wins over the scripted status and body, which are then not reported.
    if (!s.error.empty()) {
      p.result.error = s.error;
    } else {
      p.result.status = s.status;
      p.result.body = s.body;
      // Status 399 is still ok; 404 is not, but its body is delivered along with the error.
      p.result.ok = s.status < 400;
      if (!p.result.ok) p.result.error = "HTTP error " + std::to_string(s.status);
    }
  }
  // A negative due time marks a request that never ends by itself, so it has no elapsed time.
  if (p.dueAt >= 0) p.result.elapsed = p.dueAt - now;
  pending_.push_back(std::move(p));
  return id;
}

void ScriptedHttpClient::Cancel(HttpRequestId id) {
  // During delivery the request may already have left `pending_`, so its id is noted for Finish to
  // skip.
  if (delivering_) cancelledInBatch_.push_back(id);
  std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

void ScriptedHttpClient::ServicePhase(Engine& engine) { Finish(engine.log()); }

void ScriptedHttpClient::Finish(Log& log) {
  if (pending_.empty()) return;
  const double now = clock_->RealTime();
  std::vector<Pending> due;
  auto ready = [now](const Pending& p) { return p.dueAt >= 0 && p.dueAt <= now + kEpsilon; };
  for (Pending& p : pending_)
    if (ready(p)) due.push_back(std::move(p));
  if (due.empty()) return;
  // `dueAt` survives the move above, so the same test removes exactly the entries taken.
  std::erase_if(pending_, [&](const Pending& p) { return ready(p); });
  // Earlier answers first; ties keep request order.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.dueAt < b.dueAt; });
  // Requests made by callbacks from here on go to `pending_` and wait for a later Finish, even
  // with zero latency.
  delivering_ = true;
  for (Pending& p : due) {
    // A callback may cancel a request that is due in this same batch.
    if (std::find(cancelledInBatch_.begin(), cancelledInBatch_.end(), p.id) != cancelledInBatch_.end()) continue;
    try {
      if (p.done) p.done(p.result);
    } catch (...) {
      ReportException(log, "HTTP callback for " + p.url);
    }
  }
  delivering_ = false;
  cancelledInBatch_.clear();
}

}  // namespace zorv

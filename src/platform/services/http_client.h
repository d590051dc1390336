#pragma once
// GET requests with a timeout, answered on the main thread. Transfers advance in the frame's
// service phase; nothing waits on the network, so a frame never blocks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/service_registry.h"

namespace zorv {

class Clock;
class Log;

struct HttpResult {
  bool ok = false;  // false for a transport error, a timeout or a status of 400 and up
  long status = 0;  // 0 when no answer came
  std::string body;
  std::string error;   // empty when ok
  double elapsed = 0;  // seconds of real time from the request to its end
};

using HttpRequestId = std::uint64_t;
using HttpCallback = std::function<void(const HttpResult&)>;

class HttpClient : public FrameService {
 public:
  // Starts a GET. `done` runs once, in a later service phase, unless the request is cancelled.
  // A timeout at or below zero means none. Returns an id for Cancel (never 0).
  virtual HttpRequestId Get(std::string url, double timeoutSeconds, HttpCallback done) = 0;
  // Drops a request; its callback never runs. Unknown ids are ignored.
  virtual void Cancel(HttpRequestId id) = 0;
  virtual void ClearCookies() = 0;
  [[nodiscard]] virtual std::size_t InFlight() const noexcept = 0;
  // With the network down every new request fails at once, as with no route to the host.
  void SetNetworkDown(bool down) noexcept { networkDown_ = down; }
  [[nodiscard]] bool NetworkDown() const noexcept { return networkDown_; }

 protected:
  bool networkDown_ = false;
};

// How a scripted address answers: a status after a latency, a transport error, or never.
struct HttpScript {
  long status = 200;
  std::string body;
  std::string error;   // non-empty: a transport error after `latency` (status ignored)
  double latency = 0;  // seconds of real time
  bool never = false;  // no answer: only the timeout ends it
};

// Deterministic answers on the engine's real-time clock. An address without a script fails
// at once as an unknown host.
class ScriptedHttpClient final : public HttpClient {
 public:
  explicit ScriptedHttpClient(const Clock& clock) noexcept : clock_(&clock) {}

  void Script(std::string url, HttpScript script) { scripts_[std::move(url)] = std::move(script); }
  void ClearScripts() noexcept { scripts_.clear(); }

  HttpRequestId Get(std::string url, double timeoutSeconds, HttpCallback done) override;
  void Cancel(HttpRequestId id) override;
  void ClearCookies() override { ++cookieClears_; }
  [[nodiscard]] std::size_t InFlight() const noexcept override { return pending_.size(); }
  void ServicePhase(Engine& engine) override;

  struct Request {
    std::string url;
    double timeout = 0;
    double startedAt = 0;
  };
  [[nodiscard]] const std::vector<Request>& Requests() const noexcept { return requests_; }
  [[nodiscard]] int CookieClears() const noexcept { return cookieClears_; }

 private:
  struct Pending {
    HttpRequestId id = 0;
    double dueAt = 0;
    double startedAt = 0;
    std::string url;
    HttpResult result;
    HttpCallback done;
  };
  void Finish(Log& log);

  const Clock* clock_;
  std::map<std::string, HttpScript> scripts_;
  std::vector<Pending> pending_;  // in request order; a frame scans it once
  std::vector<Request> requests_;
  std::vector<HttpRequestId> cancelledInBatch_;
  HttpRequestId nextId_ = 1;
  int cookieClears_ = 0;
  bool delivering_ = false;
};

// Real transfers on libcurl's multi interface, polled in the service phase.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpRequestId Get(std::string url, double timeoutSeconds, HttpCallback done) override;
  void Cancel(HttpRequestId id) override;
  void ClearCookies() override;
  [[nodiscard]] std::size_t InFlight() const noexcept override;
  void ServicePhase(Engine& engine) override;
  // One poll of the transfers and the callbacks of those that ended; ServicePhase calls it.
  // A throwing callback is logged to `log` when given.
  void Poll(Log* log = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorv

/*
 * Runs two loopback listeners on background threads: an HTTP server with canned routes and a raw
 * socket that cuts its clients off. The constructor binds each port before starting its thread, so
 * both are fixed before a test reads them. Waiting handlers and the reset loop share one stop flag
 * under a mutex; the destructor raises it, then joins. Check Ready before using the URLs, since a
 * failed bind leaves no positive port.
 */
#pragma once
// A real HTTP server on 127.0.0.1 and an ephemeral port, for tests of real transfers:
//   /ok 200 "hello", /status/404, /status/500, /slow (200 after 1 s), /never (no answer until
//   the server stops), /set-cookie (sets "zorv=1"), /cookie (echoes the Cookie header).
// ResetUrl() is a second listener that resets every connection it accepts.
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zorv::testing {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // The route matches digits only: /status/404 captures "404", which becomes status 404.
      res.status = std::stoi(req.matches[1]);
      res.set_content("status", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      WaitForStop(std::chrono::seconds(1));
      res.set_content("late", "text/plain");
    });
    server_.Get("/never", [this](const httplib::Request&, httplib::Response& res) {
      WaitForStop(std::chrono::seconds(30));
      res.status = 503;
    });
    server_.Get("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "zorv=1; Path=/");
      res.set_content("set", "text/plain");
    });
    server_.Get("/cookie", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    StartResetListener();
  }

  ~LocalHttpServer() {
    {
      // The flag changes under the mutex that waiters hold while testing it, so none can miss the
      // notify and sleep out its full time.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stop_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
    if (resetThread_.joinable()) resetThread_.join();
    // Closed only after the join, because the reset thread polls and accepts on this descriptor
    // until it exits.
    if (resetFd_ >= 0) ::close(resetFd_);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  [[nodiscard]] bool Ready() const { return port_ > 0 && resetPort_ > 0; }
  [[nodiscard]] std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  [[nodiscard]] std::string ResetUrl() const { return "http://127.0.0.1:" + std::to_string(resetPort_) + "/reset"; }

 private:
  void WaitForStop(std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    // The predicate ignores spurious wakeups and returns at once if stopping has already begun.
    stop_.wait_for(lock, most, [this] { return stopping_; });
  }

  bool Stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  void StartResetListener() {
    resetFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (resetFd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose, and getsockname reads the choice back; on failure resetPort_
    // stays -1 and no thread starts.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(resetFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(resetFd_, 8) != 0 ||
        ::getsockname(resetFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    resetPort_ = ntohs(addr.sin_port);
    resetThread_ = std::thread([this] {
      while (!Stopping()) {
        pollfd p{resetFd_, POLLIN, 0};
        // The 20 ms limit brings the loop back to the stop flag even when no client connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int client = ::accept(resetFd_, nullptr, nullptr);
        if (client < 0) continue;
        char buffer[512];
        pollfd c{client, POLLIN, 0};
        // Gives the client up to 500 ms to send its request before the reset; a silent one can
        // delay the destructor's join that long.
        if (::poll(&c, 1, 500) > 0) (void)::recv(client, buffer, sizeof buffer, 0);
        // A zero linger time turns close into a reset.
        linger hard{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(client);
      }
    });
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  int resetFd_ = -1;
  int resetPort_ = -1;
  std::thread resetThread_;
};

}  // namespace zorv::testing

// Cost of the service phase: a frame with transfers in flight beside an idle frame (scripted,
// and real curl transfers to a local listener that never answers), and the main-thread queue
// draining a large backlog. Figures are read, never asserted.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/services/http_client.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/world.h"

namespace zorv {
namespace {

// A port that completes connections in the kernel and never reads them: transfers stay open.
class SilentListener {
 public:
  // The port field is left at zero, so the kernel picks a free port and getsockname reads it back.
  // When any step fails, port_ stays 0 and Ready answers false.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Nothing ever accepts, so connections wait in the listen queue. Its length of 256 leaves room
    // for the 50 transfers of the largest run.
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 256) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  [[nodiscard]] bool Ready() const { return port_ > 0; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

std::unique_ptr<Engine> WorldEngine() {
  auto engine = std::make_unique<Engine>();
  World world;
  std::string error;
  (void)ReadWorld(DefaultWorldText(), world, error);
  InstallWorld(*engine, world);
  return engine;
}

void BM_FrameIdleServices(benchmark::State& state) {
  auto engine = WorldEngine();
  for (auto _ : state) engine->RunFrame();
}
BENCHMARK(BM_FrameIdleServices);

void BM_FrameScriptedTransfers(benchmark::State& state) {
  auto engine = WorldEngine();
  auto& http = *engine->services().Find<HttpClient>();
  // The cast is unchecked: the client that WorldEngine installs has to be a ScriptedHttpClient.
  auto& scripted = static_cast<ScriptedHttpClient&>(http);
  scripted.Script("https://silent", {200, "", "", 0, true});
  for (int i = 0; i < state.range(0); ++i) http.Get("https://silent", 0, [](const HttpResult&) {});
  for (auto _ : state) engine->RunFrame();
  // Read after the loop, so it tells whether the transfers were still open when timing ended.
  state.counters["in_flight"] = static_cast<double>(http.InFlight());
}
BENCHMARK(BM_FrameScriptedTransfers)->Arg(50);

void BM_FrameCurlTransfers(benchmark::State& state) {
  // Declared before the engine and so destroyed after it: the port stays open for as long as the
  // client lives.
  SilentListener listener;
  if (!listener.Ready()) {
    state.SkipWithError("no local listener");
    return;
  }
  auto engine = std::make_unique<Engine>();
  auto& http = engine->services().Set<HttpClient>(std::make_unique<CurlHttpClient>());
  engine->services().GetOrCreate<MainThreadQueue>();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) http.Get(listener.Url(), 0, [](const HttpResult&) {});
  for (int i = 0; i < 200; ++i) engine->RunFrame();  // connected and waiting for an answer
  for (auto _ : state) engine->RunFrame();
  state.counters["in_flight"] = static_cast<double>(http.InFlight());
}
// The run with 0 has the same engine and curl client but no transfers. The difference between the
// two is the price of 50 open ones.
BENCHMARK(BM_FrameCurlTransfers)->Arg(0)->Arg(50);

void BM_QueueDrain(benchmark::State& state) {
  Engine engine;
  MainThreadQueue queue;
  std::size_t sum = 0;
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Refilled with the clock paused, so only the drain is timed. Each job holds a reference to
    // sum, which lives outside the loop. A full drain of 10,000 jobs adds 0 + 1 + ... + 9,999 =
    // 49,995,000.
    for (std::size_t i = 0; i < count; ++i) queue.Enqueue([&sum, i] { sum += i; });
    state.ResumeTiming();
    benchmark::DoNotOptimize(queue.Drain(engine));
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_QueueDrain)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorv

// Cost of the service phase: a frame with transfers in flight beside an idle frame (scripted,
// and real curl transfers to a local listener that never answers), and the main-thread queue
// draining a large backlog. Figures are read, never asserted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/services/http_client.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/world.h"
#include "silent_listener.h"

namespace zorv {
namespace {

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
  testing::SilentListener listener;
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

// Cost of the engine's frame: per-frame dispatch over many components and the scheduler
// with many waiting or resuming sequences. Figures are read, never asserted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/engine.h"

namespace zorv {
namespace {

// Trivial per-frame work, so the figure is the dispatch itself.
class Spinner : public Component {
 public:
  std::uint64_t turns = 0;

 private:
  void OnUpdate() override { ++turns; }
};

class Host : public Component {};

// Components scattered over the heap as a long-running game leaves them: junk blocks of
// random size between them, some freed to leave holes the later ones fall into.
std::vector<std::unique_ptr<char[]>> Scatter(Engine& engine, std::size_t count) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> size(16, 1024);
  std::vector<std::unique_ptr<char[]>> junk;
  for (std::size_t i = 0; i < count; ++i) {
    for (int j = 0; j < 3; ++j) junk.push_back(std::make_unique_for_overwrite<char[]>(size(rng)));
    if (i % 4 == 0) junk[rng() % junk.size()].reset();
    engine.CreateObject("spinner").AddComponent<Spinner>();
  }
  return junk;
}

void BM_FrameDispatch(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Engine engine;
  auto junk = Scatter(engine, count);
  engine.RunFrames(3);  // starts done, unused hooks dropped from dispatch
  for (auto _ : state) engine.RunFrame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_component"] = benchmark::Counter(static_cast<double>(count),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(100)->Arg(10000);

Sequence Sleep(double seconds, bool realtime) {
  if (realtime) {
    co_await WaitRealtime(seconds);
  } else {
    co_await Wait(seconds);
  }
}

void BM_FrameWithWaitingSequences(benchmark::State& state) {
  const auto count = state.range(0);
  Engine engine;
  Host& host = engine.CreateObject("host").AddComponent<Host>();
  engine.RunFrames(3);
  // Due far beyond the run, half on each clock.
  for (std::int64_t i = 0; i < count; ++i) host.StartSequence(Sleep(1e6 + static_cast<double>(i), i % 2 == 1));
  for (auto _ : state) engine.RunFrame();
  state.counters["waiting"] = static_cast<double>(engine.scheduler().Count());
}
BENCHMARK(BM_FrameWithWaitingSequences)->Arg(100000);

Sequence EveryFrame(bool zeroWait) {
  for (;;) {
    if (zeroWait) {
      co_await Wait(0);
    } else {
      co_await NextFrame();
    }
  }
}

void BM_ResumeSequences(benchmark::State& state) {
  const auto count = state.range(0);
  const bool zeroWait = state.range(1) != 0;
  state.SetLabel(zeroWait ? "Wait(0)" : "NextFrame");
  Engine engine;
  Host& host = engine.CreateObject("host").AddComponent<Host>();
  engine.RunFrames(3);
  for (std::int64_t i = 0; i < count; ++i) host.StartSequence(EveryFrame(zeroWait));
  engine.RunFrames(3);
  for (auto _ : state) engine.RunFrame();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_resume"] = benchmark::Counter(static_cast<double>(count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeSequences)->Args({1000, 0})->Args({1000, 1});

}  // namespace
}  // namespace zorv

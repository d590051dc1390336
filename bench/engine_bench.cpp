// Cost of the engine's frame: per-frame dispatch over many components and the scheduler
// with many waiting or resuming sequences. Figures are read, never asserted.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bare_call.h"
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
  state.counters["per_component"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(100)->Arg(10000);

// The floor BM_FrameDispatch and a gameplay frame's cost are read against: one virtual call per
// object, component-sized objects scattered as a long-running game leaves them. Made among
// junk blocks as Scatter makes them, then churned: a tenth of them dies and is made again, many
// times over, the new ones falling into the holes the dead ones left, so the call order (the
// order they were made in, as the engine's lists keep them) no longer follows their addresses.
// Two readings: /0 calls through a plain list, each call independent of the last, so the core
// runs ahead and overlaps the misses (a lower bound); /1 has each call hand back the next
// object, so every first touch is paid in full, as when each hook's own work fills the core.
void BM_BareVirtualCalls(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const bool chained = state.range(1) != 0;
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> size(16, 1024);
  std::vector<std::unique_ptr<char[]>> junk;
  std::vector<std::unique_ptr<Turning>> owned;
  for (std::size_t i = 0; i < count; ++i) {
    for (int j = 0; j < 3; ++j) junk.push_back(std::make_unique_for_overwrite<char[]>(size(rng)));
    if (i % 4 == 0) junk[rng() % junk.size()].reset();
    owned.push_back(MakeTurner());
  }
  for (int round = 0; round < 20; ++round) {
    for (std::size_t k = 0; k < count / 10; ++k) {
      owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(rng() % owned.size()));
      junk[rng() % junk.size()] = std::make_unique_for_overwrite<char[]>(size(rng));
    }
    while (owned.size() < count) owned.push_back(MakeTurner());
  }
  for (std::size_t i = 0; i + 1 < owned.size(); ++i) owned[i]->next = owned[i + 1].get();
  Turning* const first = owned.front().get();
  std::vector<Turning*> list;
  for (const auto& t : owned) list.push_back(t.get());
  for (auto _ : state) {
    if (chained) {
      for (Turning* t = first; t != nullptr;) t = t->Turn();
    } else {
      for (Turning* t : list) benchmark::DoNotOptimize(t->Turn());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualCalls)->ArgsProduct({{100, 10000}, {0, 1}});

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
  state.counters["per_resume"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeSequences)->Args({1000, 0})->Args({1000, 1});

// The floor BM_ResumeSequences is measured against: bare coroutines resumed in a loop.
struct BareCoroutine {
  struct promise_type {
    BareCoroutine get_return_object() noexcept {
      return BareCoroutine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};

BareCoroutine BareLoop(std::uint64_t& turns) {
  for (;;) {
    ++turns;
    co_await std::suspend_always{};
  }
}

void BM_ResumeBareCoroutines(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::uint64_t turns = 0;
  std::vector<std::coroutine_handle<>> handles;
  for (std::size_t i = 0; i < count; ++i) handles.push_back(BareLoop(turns).handle);
  for (auto _ : state)
    for (auto h : handles) h.resume();
  benchmark::DoNotOptimize(turns);
  for (auto h : handles) h.destroy();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_resume"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeBareCoroutines)->Arg(1000);

Sequence OneFrame() { co_await NextFrame(); }

// One sequence starts and finishes each frame while its owner holds many waiting ones.
void BM_FinishOneOfManyOnOwner(benchmark::State& state) {
  const auto count = state.range(0);
  Engine engine;
  Host& host = engine.CreateObject("host").AddComponent<Host>();
  engine.RunFrames(3);
  for (std::int64_t i = 0; i < count; ++i) host.StartSequence(Sleep(1e6 + static_cast<double>(i), false));
  for (auto _ : state) {
    host.StartSequence(OneFrame());
    engine.RunFrame();
  }
  state.counters["waiting"] = static_cast<double>(engine.scheduler().Count());
}
BENCHMARK(BM_FinishOneOfManyOnOwner)->Arg(100000);

// Stopping every sequence of one owner, as deactivating its object does.
void BM_StopOwnerWithMany(benchmark::State& state) {
  const auto count = state.range(0);
  Engine engine;
  Host& host = engine.CreateObject("host").AddComponent<Host>();
  engine.RunFrames(3);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::int64_t i = 0; i < count; ++i) host.StartSequence(Sleep(1e6 + static_cast<double>(i), i % 2 == 1));
    state.ResumeTiming();
    host.StopAllSequences();
  }
}
BENCHMARK(BM_StopOwnerWithMany)->Arg(100000)->Unit(benchmark::kMillisecond);

// Many delayed calls waiting, none due: the frame should not notice them.
void BM_FrameWithPendingDelays(benchmark::State& state) {
  const auto count = state.range(0);
  Engine engine;
  std::vector<Host*> hosts;
  for (int i = 0; i < 100; ++i) hosts.push_back(&engine.CreateObject("host").AddComponent<Host>());
  engine.RunFrames(3);
  for (std::int64_t i = 0; i < count; ++i)
    hosts[static_cast<std::size_t>(i) % hosts.size()]->Invoke([] {}, 1e6 + static_cast<double>(i));
  engine.RunFrames(3);
  for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_FrameWithPendingDelays)->Arg(100000);

// Many delayed calls of one owner falling due over a few frames.
void BM_FireManyDelaysOfOneOwner(benchmark::State& state) {
  const auto count = state.range(0);
  Engine engine;
  Host& host = engine.CreateObject("host").AddComponent<Host>();
  engine.RunFrames(3);
  std::uint64_t fired = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < count; ++i) host.Invoke([&fired] { ++fired; }, 0.01 * static_cast<double>(i % 10));
    while (host.IsInvoking()) engine.RunFrame();
  }
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_FireManyDelaysOfOneOwner)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorv

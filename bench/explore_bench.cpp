// What exploring costs: the plain autoplay hour with and without the live invariant checks
// (they should stay within a tenth of it), and explored sessions per second on one core.
// Figures are read, never asserted.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/explore_session.h"
#include "app/explore_world.h"
#include "app/game_session.h"
#include "app/session_invariants.h"
#include "platform/services/world.h"

namespace zorv {
namespace {

void AutoplayHour(benchmark::State& state, bool checked) {
  for (auto _ : state) {
    SessionSettings settings;
    settings.seed = 1;
    settings.fresh = true;
    settings.timeLimit = 3600;
    GameSession session(settings);
    if (session.Start()) state.SkipWithError("the session did not start");
    if (checked) (void)SessionInvariants::Install(session.engine());
    session.autoplay().SetEnabled(true);
    session.RunToLimit();
    (void)session.End();
    benchmark::DoNotOptimize(session.Now());
  }
}

void BM_AutoplayHourPlain(benchmark::State& state) { AutoplayHour(state, false); }
void BM_AutoplayHourWithInvariants(benchmark::State& state) { AutoplayHour(state, true); }
BENCHMARK(BM_AutoplayHourPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutoplayHourWithInvariants)->Unit(benchmark::kMillisecond)->Iterations(3);

// Explored 600 s sessions, one after another on this core (a failing one stops early and its
// shrinking is not counted: that is RunExploreSession's).
void BM_ExploreSessionsPerCore(benchmark::State& state) {
  const nlohmann::json base = nlohmann::json::parse(DefaultWorldText());
  std::uint64_t seed = 1;
  for (auto _ : state) {
    ExploreRun run = ExploreSession(DrawWorld(base, seed++), 600);
    benchmark::DoNotOptimize(run.simulated);
  }
  state.counters["sessions/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExploreSessionsPerCore)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace zorv

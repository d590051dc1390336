// The player bot's session left running: its resident memory after 1, 10 and 50 simulated hours.
// A game left on for a week must not grow, so the three should stay within 1 MiB of each other.
// Its own program, so what other benchmarks allocated does not count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "app/game_session.h"

namespace {

using namespace zorv;

double ResidentMiB() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_AutoplaySessionResidentMemory(benchmark::State& state) {
  for (auto _ : state) {
    GameSession session(SessionSettings{});  // progress in memory: the disk is not measured
    if (auto error = session.Start()) {
      state.SkipWithError(error->c_str());
      return;
    }
    session.autoplay().SetEnabled(true);
    double hours = 0;
    for (double mark : {1.0, 10.0, 50.0}) {
      (void)session.Wait((mark - hours) * 3600.0);
      hours = mark;
      state.counters[mark == 1.0 ? "rss_1h_MiB" : mark == 10.0 ? "rss_10h_MiB" : "rss_50h_MiB"] = ResidentMiB();
    }
    (void)session.End();
  }
}
BENCHMARK(BM_AutoplaySessionResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

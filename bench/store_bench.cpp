// Progress store costs. Goals: a Set under 100 ns (gameplay code sets freely),
// a flush of 100 changed keys under 1 ms (it runs on pause, on the main thread).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/services/progress_store.h"

namespace {

namespace fs = std::filesystem;

void BM_StoreSet(benchmark::State& state) {
  zorv::ProgressStore store;
  store.SetInt("player.coins", 0);
  int32_t coins = 0;
  for (auto _ : state) {
    store.SetInt("player.coins", ++coins);
  }
  benchmark::DoNotOptimize(store.GetInt("player.coins"));
}
BENCHMARK(BM_StoreSet);

void BM_StoreFlush100(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("zorv_store_bench_" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  {
    zorv::ProgressStore store;
    std::string error;
    store.onError = [&](const std::string& message) { error = message; };
    if (!store.Open(dir / "progress.db")) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::vector<std::string> keys;
    for (int n = 0; n < 100; ++n) keys.push_back("level." + std::to_string(n) + ".best");
    int32_t round = 0;
    for (auto _ : state) {
      ++round;
      for (const std::string& key : keys) store.SetInt(key, round);
      if (!store.Flush()) {
        state.SkipWithError(error.c_str());
        break;
      }
    }
  }
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_StoreFlush100)->Unit(benchmark::kMicrosecond);

}  // namespace

// Progress store costs. Goals: a Set under 100 ns (gameplay code sets freely),
// a flush of 100 changed keys under 1 ms (it runs on pause, on the main thread), a frame that
// changes progress close to SQLite's own cost of one commit, and the player bot's hour at most
// 5% slower with its progress written through than with it kept in memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/game_session.h"
#include "platform/engine/engine.h"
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

fs::path BenchFolder(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir;
}

// A won level's frame: coins and the level change, and the frame's end writes them through.
void BM_FrameWritesCoinsAndLevel(benchmark::State& state) {
  const fs::path dir = BenchFolder("zorv_frame_bench");
  {
    zorv::Engine engine;
    std::string error;
    engine.store().onError = [&](const std::string& message) { error = message; };
    if (!engine.store().Open(dir / "progress.sqlite")) {
      state.SkipWithError(error.c_str());
      return;
    }
    int32_t round = 0;
    for (auto _ : state) {
      ++round;
      engine.store().SetInt("Coins", round * 1000);
      engine.store().SetInt("clearLevelsMode01", round % 10);
      engine.RunFrame();
    }
    if (engine.store().DirtyCount() != 0) state.SkipWithError("the frame did not write its changes");
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_FrameWritesCoinsAndLevel)->Unit(benchmark::kMicrosecond);

// The floor for the frame above: SQLite alone committing two rows, WAL and synchronous NORMAL
// as the store runs it.
void BM_SqliteCommitFloor(benchmark::State& state) {
  const fs::path dir = BenchFolder("zorv_commit_floor");
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  if (sqlite3_open((dir / "floor.sqlite").c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db,
                   "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; CREATE TABLE prefs(key TEXT PRIMARY KEY "
                   "NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, 0, ?2)", -1, &upsert,
                         nullptr) != SQLITE_OK) {
    state.SkipWithError(db != nullptr ? sqlite3_errmsg(db) : "cannot open");
  } else {
    int round = 0;
    for (auto _ : state) {
      ++round;
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      for (const char* key : {"Coins", "clearLevelsMode01"}) {
        sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, round);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
      }
      if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        break;
      }
    }
  }
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_SqliteCommitFloor)->Unit(benchmark::kMicrosecond);

// An hour of the player bot. Arg 0 keeps progress in memory (nothing reaches the disk, the
// cost before write-through and then some); arg 1 saves to a folder, every change written
// through in its frame.
void BM_AutoplayHour(benchmark::State& state) {
  const bool saved = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = BenchFolder("zorv_autoplay_bench");
    zorv::SessionSettings settings;
    if (saved) settings.saveFolder = dir;
    settings.timeLimit = 3600;
    {
      zorv::GameSession session(std::move(settings));
      if (session.Start()) {
        state.SkipWithError("the session did not start");
        break;
      }
      session.autoplay().SetEnabled(true);
      state.ResumeTiming();
      session.RunToLimit();
      (void)session.End();
      state.PauseTiming();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AutoplayHour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

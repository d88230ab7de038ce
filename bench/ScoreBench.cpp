// The score service's figures. Replay: a long bot run replayed headless on one core (target:
// a ten-minute run within 0.5 s). Boards: one million players on a board, the top ten
// (target p99 2 ms) and a player's exact rank (target p99 20 ms), on SQLite and, when
// TESSARO_BENCH_POSTGRES names a database, on PostgreSQL.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/RecordedRuns.h"
#include "game/replay/RunRecord.h"
#include "game/verify/RunReplay.h"
#include "server/ScoreStore.h"
#include "server/Sql.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tessaro;

const std::filesystem::path kData = std::filesystem::path(TESSARO_SOURCE_DIR) / "data";

// The longest of the runs a bot that aims well plays in an hour. A revive starts a run of its
// own whose record covers the scene from its build, the run before the fall included.
const RunRecord& LongRun() {
  static const RunRecord record = [] {
    tessaro::test::TempDir dir;
    RunRecord longest;
    for (const FinishedRun& run : app::PlayRecordedRuns({.seed = 2,
                                  .runs = 1000,
                                  .skill = 0.8f,
                                  .maxFrames = 60 * 60 * 60,
                                  .sceneData = kData,
                                  .dataDir = dir.path()})) {
      RunRecord r = *DecodeRunRecord(run.record).record;
      if (r.stepCount > longest.stepCount) longest = std::move(r);
    }
    return longest;
  }();
  return record;
}

void BM_ReplayLongRun(benchmark::State& state) {
  const RunRecord& record = LongRun();
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReplayRun(record, kData).score);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double seconds = record.SecondsFrom(0);
  state.counters["simulated_s"] = seconds;
  state.counters["record_bytes"] = static_cast<double>(EncodeRunRecord(record).size());
  // Wall seconds a ten-minute run takes at this pace.
  state.counters["ten_minutes_s"] =
      wall / static_cast<double>(state.iterations()) * 600.0 / seconds;
}
BENCHMARK(BM_ReplayLongRun)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kPlayers = 1000000;

// A board of a million players with scores spread as a game's are: most low, a few high.
server::ScoreStore& MillionBoard(const std::string& backend) {
  static tessaro::test::TempDir dir;
  static std::map<std::string, std::unique_ptr<server::ScoreStore>> stores;
  auto& store = stores[backend];
  if (store) return *store;
  if (backend == "postgres") {
    const char* connection = std::getenv("TESSARO_BENCH_POSTGRES");
    auto db = server::ConnectPostgres(connection);
    db->Run("DROP TABLE IF EXISTS players, starts, runs, bests, score_counts");
    store = server::OpenPostgresStore(connection);
  } else {
    store = server::OpenSqliteStore((dir.path() / "million.db").string());
  }
  std::mt19937 random(7);
  std::exponential_distribution<double> spread(1.0 / 400.0);
  std::vector<std::pair<std::string, int64_t>> chunk;
  for (int i = 0; i < kPlayers; ++i) {
    chunk.emplace_back("player-" + std::to_string(i), static_cast<int64_t>(spread(random)) * 5);
    if (chunk.size() == 5000) {
      store->BulkInsertBests({2, -1}, chunk, 0);
      chunk.clear();
    }
  }
  return *store;
}

template <class Query>
void MeasureP99(benchmark::State& state, Query query) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    query();
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_ms"] = micros[micros.size() / 2] / 1000.0;
  state.counters["p99_ms"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)] / 1000.0;
}

bool Skip(benchmark::State& state, const std::string& backend) {
  if (backend == "postgres" && !std::getenv("TESSARO_BENCH_POSTGRES")) {
    state.SkipWithError("TESSARO_BENCH_POSTGRES names no database");
    return true;
  }
  return false;
}

void BM_TopTen(benchmark::State& state, const std::string& backend) {
  if (Skip(state, backend)) return;
  server::ScoreStore& store = MillionBoard(backend);
  MeasureP99(state, [&] { benchmark::DoNotOptimize(store.Top({2, -1}, 10)); });
}

void BM_ExactRank(benchmark::State& state, const std::string& backend) {
  if (Skip(state, backend)) return;
  server::ScoreStore& store = MillionBoard(backend);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> who(0, kPlayers - 1);
  MeasureP99(state, [&] {
    benchmark::DoNotOptimize(store.Rank({2, -1}, "player-" + std::to_string(who(random))));
  });
}

BENCHMARK_CAPTURE(BM_TopTen, sqlite, std::string("sqlite"))->Iterations(2000);
BENCHMARK_CAPTURE(BM_ExactRank, sqlite, std::string("sqlite"))->Iterations(2000);
BENCHMARK_CAPTURE(BM_TopTen, postgres, std::string("postgres"))->Iterations(2000);
BENCHMARK_CAPTURE(BM_ExactRank, postgres, std::string("postgres"))->Iterations(2000);

}  // namespace

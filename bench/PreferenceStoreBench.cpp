#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Log;
using engine::PreferenceStore;

// On disk, in the system's temporary folder, as the game keeps it.
struct OnDisk {
  OnDisk() { log.set_echo(false); }
  tessaro::test::TempDir dir;
  Log log;
};

void BM_PreferenceStoreRead(benchmark::State& state) {
  OnDisk disk;
  PreferenceStore store(disk.dir.path() / "preferences.db", disk.log);
  store.SetInt("HighScore", 1234);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("HighScore"));
}
BENCHMARK(BM_PreferenceStoreRead);

void BM_PreferenceStoreReadText(benchmark::State& state) {
  OnDisk disk;
  PreferenceStore store(disk.dir.path() / "preferences.db", disk.log);
  store.SetString("ContinueData", std::string(2000, 'x'));
  for (auto _ : state) benchmark::DoNotOptimize(store.GetString("ContinueData"));
}
BENCHMARK(BM_PreferenceStoreReadText);

// Each write is timed on its own: the mean hides the rare write that pays for a checkpoint of
// the journal, and that one write is a dropped frame when it happens on the main thread.
template <class WriteOne>
void TimeEachWrite(benchmark::State& state, WriteOne&& writeOne) {
  OnDisk disk;
  PreferenceStore store(disk.dir.path() / "preferences.db", disk.log);
  std::vector<double> micros;
  micros.reserve(1 << 20);
  int value = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    writeOne(store, ++value);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double p) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(p * micros.size()))];
  };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["p999_us"] = at(0.999);
  state.counters["max_us"] = micros.back();
  // Writes slower than a 120 Hz frame's budget of 8.3 ms.
  state.counters["over_8ms"] =
      static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 8333.0));
}

// Every call is one committed transaction.
void BM_PreferenceStoreCommittedWrite(benchmark::State& state) {
  TimeEachWrite(state,
                [](PreferenceStore& store, int value) { store.SetInt("TotalCoins", value); });
}
BENCHMARK(BM_PreferenceStoreCommittedWrite)->Iterations(20000);

// The saved run is rewritten after every landing: a text of a couple of kilobytes.
void BM_PreferenceStoreSavedRunWrite(benchmark::State& state) {
  std::string run(2000, 'x');
  TimeEachWrite(state, [&run](PreferenceStore& store, int value) {
    run.replace(0, 8, std::to_string(10000000 + value));
    store.SetString("ContinueData", run);
  });
}
BENCHMARK(BM_PreferenceStoreSavedRunWrite)->Iterations(20000);

}  // namespace

#include <benchmark/benchmark.h>

#include <string>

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

// Every call is one committed transaction.
void BM_PreferenceStoreCommittedWrite(benchmark::State& state) {
  OnDisk disk;
  PreferenceStore store(disk.dir.path() / "preferences.db", disk.log);
  int value = 0;
  for (auto _ : state) store.SetInt("TotalCoins", ++value);
}
BENCHMARK(BM_PreferenceStoreCommittedWrite);

}  // namespace

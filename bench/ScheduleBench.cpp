// The pickup schedule of one segment: its cost follows the pickups drawn, not the segment.
#include <benchmark/benchmark.h>

#include "engine/base/Random.h"
#include "game/progression/PickupSchedule.h"

namespace {

// Draws a segment's diamonds (one per 8 blocks) and coins (one per 4), as the game does.
void DrawSchedule(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const int pickups = static_cast<int>(state.range(1));
  engine::Random random(5);
  for (auto _ : state) {
    tessaro::CounterValuePool pool(length);
    int sum = 0;
    for (int i = 0; i < pickups && pool.size() > 0; ++i) {
      sum += pool.TakeAt(random.Range(0, pool.size()));
    }
    benchmark::DoNotOptimize(sum);
  }
}
// Short and long segments with the shipped dividers, and long segments with few pickups.
BENCHMARK(DrawSchedule)
    ->Args({20, 20 / 8 + 20 / 4})
    ->Args({10'000, 10'000 / 8 + 10'000 / 4})
    ->Args({10'000, 7})
    ->Args({2'000'000'000, 7});

}  // namespace

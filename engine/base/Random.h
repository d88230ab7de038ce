#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one random source of an engine; a seed reproduces a run on every platform (the
// mapping to ranges is ours, not the standard library's implementation-defined one).
class Random {
 public:
  explicit Random(uint32_t seed = 1) : gen_(seed) {}
  void Seed(uint32_t seed) { gen_.seed(seed); }

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(int64_t(maxExclusive) - minInclusive);
    const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t draw;
    do draw = gen_();
    while (draw >= limit);
    return static_cast<int>(int64_t(minInclusive) + int64_t(draw % span));
  }

  // Uniform float in [min, max], both ends included.
  float Range(float min, float max) {
    const double unit = static_cast<double>(gen_()) / 4294967295.0;
    return static_cast<float>(min + (double(max) - min) * unit);
  }

  float value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

}  // namespace engine

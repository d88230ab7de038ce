#pragma once

#include <cstdint>
#include <limits>

namespace tessaro {

// Counters and the coin balance stop at the ends of their range instead of wrapping: a player
// who somehow reaches the top keeps the top, never a negative score or balance.
inline int SaturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

inline int SaturatingMul(int a, int b) {
  const int64_t product = static_cast<int64_t>(a) * static_cast<int64_t>(b);
  if (product > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (product < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(product);
}

}  // namespace tessaro

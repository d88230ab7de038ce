#include "game/progression/PickupSchedule.h"

#include <algorithm>

namespace tessaro {

CounterValuePool::CounterValuePool(int segmentLength)
    : candidates_(std::max(segmentLength - 1, 0)) {}

void CounterValuePool::Reset(int segmentLength) {
  candidates_ = std::max(segmentLength - 1, 0);
  taken_.clear();
}

int CounterValuePool::TakeAt(int index) {
  // The value left at `index` is index + 1 + j, j being how many taken values lie below it:
  // the first taken value with taken_[j] - j > index + 1 lies above it, all before it below.
  int j = 0;
  for (int step = static_cast<int>(taken_.size()); step > 0;) {
    const int half = step / 2;
    if (taken_[static_cast<size_t>(j + half)] - (j + half) <= index + 1) {
      j += half + 1;
      step -= half + 1;
    } else {
      step = half;
    }
  }
  const int value = index + 1 + j;
  taken_.insert(taken_.begin() + j, value);
  return value;
}

}  // namespace tessaro

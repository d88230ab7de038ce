#pragma once

#include <cstddef>
#include <vector>

namespace tessaro {

// The candidate counter values 1 .. length - 1 of a segment's pickup schedule, in ascending
// order, from which the schedule takes values without repeats. Only the values taken are held,
// so a long segment costs no more than a short one with as many pickups.
class CounterValuePool {
 public:
  explicit CounterValuePool(int segmentLength = 0);
  // Starts again with every value of a segment of `segmentLength` left, in the room it has:
  // a pool kept from one segment to the next takes its values without going to the heap.
  void Reset(int segmentLength);
  void Reserve(size_t values) { taken_.reserve(values); }

  // How many values are left.
  int size() const { return candidates_ - static_cast<int>(taken_.size()); }
  // Removes and returns the value at `index` (0 .. size() - 1) among those left, in ascending
  // order: what erasing it from a list of the values left would give.
  int TakeAt(int index);

 private:
  int candidates_;
  std::vector<int> taken_;  // ascending
};

}  // namespace tessaro

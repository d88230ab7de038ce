#include "engine/render/ResolutionScale.h"

#include <algorithm>
#include <cmath>

namespace engine {

ResolutionScale::ResolutionScale(float floor, float start)
    : floor_(std::clamp(floor, 0.05f, 1.0f)), value_(std::clamp(start, floor_, 1.0f)) {}

float ResolutionScale::FloorFor(float pixelRatio, float density) {
  if (!(pixelRatio > 0.0f)) return 1.0f;
  return std::clamp(density / pixelRatio, 0.05f, 1.0f);
}

float ResolutionScale::Observe(float seconds) {
  if (!(seconds > 0.0f) || seconds >= kStall) return value_;
  sum_ += seconds;
  ++count_;
  if (sum_ < kWindow) return value_;
  const float average = sum_ / static_cast<float>(count_);
  const bool settling = settling_;
  sum_ = 0.0f;
  count_ = 0;
  settling_ = false;
  if (settling) return value_;
  float next = value_;
  if (average > kSlowFrame) {
    // The world's cost goes with its pixels, the square of the scale: one step down to about
    // the size that would meet the budget, but never more than halving it at once.
    next = value_ * std::clamp(std::sqrt(kSlowFrame / average), 0.5f, 0.95f);
  } else if (average < kQuickFrame) {
    next = value_ * 1.1f;
  }
  next = std::clamp(next, floor_, 1.0f);
  if (next != value_) {
    value_ = next;
    settling_ = true;
  }
  return value_;
}

}  // namespace engine

#include "engine/core/FramePacer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// A display's frames come a little early or late; a step that is due within this fraction of
// a step counts as due, so a 60 Hz display ticks once a refresh instead of 0 or 2 times.
constexpr double kEarly = 0.25;
}  // namespace

int FramePacer::StepsDue(double now) const {
  const double behind = (now - reached_) / kStep + kEarly;
  if (!(behind >= 1.0)) return 0;
  return static_cast<int>(std::min(std::floor(behind), static_cast<double>(mostCatchUp_)));
}

double FramePacer::nextStepAt() const {
  return reached_ + kStep * (1.0 - kEarly);
}

int FramePacer::StepsAfterSleep(double now) const {
  // A hair under a whole step still rounds down, so a wake at its due moment is one step.
  const double slept = (now - reached_) / kStep - 1e-3;
  if (!(slept >= 1.0)) return 1;
  return static_cast<int>(std::min(std::ceil(slept), 1e9));
}

void FramePacer::Ticked(int steps, double now, const Activity& activity, double unscaledTime,
                        bool pictureChanged) {
  reached_ += steps * kStep;
  // Time beyond the catch-up is dropped: the game goes on from now.
  if (now - reached_ > mostCatchUp_ * kStep) reached_ = now;
  const bool still = !activity.moving && !pictureChanged;
  // What a wake brought (a countdown's last figure, a button shown) gets one more tick to be
  // seen by whatever runs before it in a frame, as any change does.
  const bool afterSleep = this->still();
  stillTicks_ = !still ? 0 : afterSleep ? 1 : stillTicks_ + 1;
  wakeAt_.reset();
  // The game's unscaled time stands at the clock time reached.
  if (activity.nextDue) wakeAt_ = reached_ + std::max(*activity.nextDue - unscaledTime, 0.0);
}

}  // namespace engine

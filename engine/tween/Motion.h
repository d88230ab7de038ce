#pragma once

namespace engine {

// Where a tween stands in one frame.
struct Progress {
  float eased;    // the ease applied to `linear`; may leave [0, 1] for overshooting eases
  float linear;   // fraction of the duration elapsed, in [0, 1)
  bool snapping;  // round written positions to whole units
};

// What a tween does to its target. The tween guarantees that its target is alive whenever
// one of these runs, that Begin runs exactly once before the first Apply, and that End runs
// exactly once, last, unless the tween is stopped early.
class Motion {
 public:
  virtual ~Motion() = default;
  // Reads the start values: called when the tween starts (after its delay), not when created.
  virtual void Begin() = 0;
  virtual void Apply(const Progress& progress) = 0;
  // Writes the exact end value.
  virtual void End(bool snapping) = 0;
};

}  // namespace engine

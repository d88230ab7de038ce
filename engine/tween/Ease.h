#pragma once

namespace engine {

// Shapes of a tween's progress over its time.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  OutBack,
  OutElastic,
  OutBounce
};

// Eased progress for the fraction of time t; t is clamped to [0, 1], and every ease gives
// exactly 0 at 0 and exactly 1 at 1. OutBack and OutElastic overshoot 1 in between.
float Evaluate(Ease ease, float t);

}  // namespace engine

#pragma once

#include "game/core/CalculatedDifficulty.h"

namespace tessaro {

// Turns a step of the difficulty scale (0 easiest, 11 hardest) into block odds and gaps,
// each running in a straight line from its begin value at step 0 to its end value at step 11.
class DifficultyCalculator {
 public:
  static constexpr int allSteps = 11;

  static constexpr int smBegin = 0;
  static constexpr int smEnd = 25;
  static constexpr int mdBegin = 0;
  static constexpr int mdEnd = 50;
  static constexpr int bgBegin = 100;
  static constexpr int bgEnd = 25;
  static constexpr float cyMinBegin = 0.0f;
  static constexpr float cyMinEnd = -0.2f;
  static constexpr float cyMaxBegin = 0.2f;
  static constexpr float cyMaxEnd = 0.0f;
  static constexpr float minDistBegin = 0.5f;
  static constexpr float minDistEnd = 1.5f;
  static constexpr float maxDistBegin = 1.0f;
  static constexpr float maxDistEnd = 3.0f;

  // Steps outside 0 to 11 are clamped.
  CalculatedDifficulty Calculate(int step) const;
};

}  // namespace tessaro

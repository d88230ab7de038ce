#include "game/core/DifficultyCalculator.h"

#include <algorithm>

namespace tessaro {

namespace {

// In single precision, the product rounded before the addition: the weights are truncated
// afterwards, so the rounding decides which weights each step of the curve gets.
float Lerp(float begin, float end, float t) {
  const float product = t * (end - begin);
  return begin + product;
}

int Weight(int begin, int end, float t) {
  return static_cast<int>(Lerp(static_cast<float>(begin), static_cast<float>(end), t));
}

}  // namespace

CalculatedDifficulty DifficultyCalculator::Calculate(int step) const {
  const int s = std::clamp(step, 0, allSteps);
  const float t = static_cast<float>(s) / static_cast<float>(allSteps);
  return CalculatedDifficulty(Weight(smBegin, smEnd, t), Weight(mdBegin, mdEnd, t),
                              Weight(bgBegin, bgEnd, t), Lerp(cyMinBegin, cyMinEnd, t),
                              Lerp(cyMaxBegin, cyMaxEnd, t), Lerp(minDistBegin, minDistEnd, t),
                              Lerp(maxDistBegin, maxDistEnd, t));
}

}  // namespace tessaro

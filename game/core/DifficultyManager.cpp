/*
 * Picks a step from the chosen difficulty's table by the block count and has the calculator turn
 * it into odds and gaps.
 */
#include "game/core/DifficultyManager.h"

#include <algorithm>

namespace tessaro {

DifficultyManager::DifficultyManager()
    : easySteps{0, 1, 2, 3, 4, 5},
      mediumSteps{3, 4, 5, 6, 7, 8},
      hardSteps{6, 7, 8, 9, 10, 11},
      difficultyCalculator() {}

CalculatedDifficulty DifficultyManager::CalculateDifficulty(GameDifficulty gameDifficulty,
                                                            int blocks) const {
  // None, never chosen yet, plays the easy curve.
  const std::array<int, 6>& table = gameDifficulty == GameDifficulty::HARD     ? hardSteps
                                    : gameDifficulty == GameDifficulty::MEDIUM ? mediumSteps
                                                                               : easySteps;
  const int last = static_cast<int>(table.size()) - 1;
  // Integer division holds each step for 15 blocks: on MEDIUM, 14 gives index 0 (step 3) and 15
  // gives index 1 (step 4); from 75 on it stays at index 5 (step 8).
  const int index = std::clamp(blocks / stepSize, 0, last);
  return difficultyCalculator.Calculate(table[static_cast<size_t>(index)]);
}

}  // namespace tessaro

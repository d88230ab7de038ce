#pragma once

#include <array>

#include "game/core/CalculatedDifficulty.h"
#include "game/core/DifficultyCalculator.h"
#include "game/core/GameTypes.h"

namespace tessaro {

// Maps the chosen difficulty and the blocks placed so far to a step of the difficulty scale:
// one step further every 15 blocks, over six steps per difficulty (easy 0-5, medium 3-8,
// hard 6-11, so they overlap). Made by the block spawner and living as long as it.
class DifficultyManager {
 public:
  static constexpr int stepSize = 15;  // blocks per step

  DifficultyManager();

  // `blocks` counts the block about to be placed (1 for the first new block of a scene);
  // a negative count plays the first step, and counts past the table its last one.
  CalculatedDifficulty CalculateDifficulty(GameDifficulty gameDifficulty, int blocks) const;

  std::array<int, 6> easySteps;
  std::array<int, 6> mediumSteps;
  std::array<int, 6> hardSteps;
  DifficultyCalculator difficultyCalculator;
};

}  // namespace tessaro

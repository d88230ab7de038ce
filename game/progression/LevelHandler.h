#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/core/GameTypes.h"

namespace tessaro {

// One star goal: what a run must hold, on at least which difficulty.
struct StarAchivement {
  std::string name;  // for editing the catalogue; the game never reads it
  GameDifficulty gameDifficulty = GameDifficulty::EASY;
  std::vector<std::string> DescriptionL;  // per language: 0 English, 1 Chinese
  bool CheckBlocks = false;               // judged only when the segment's counter has reached 0
  int Blocks = 0;                         // segment length while this goal is current
  int Diamonds = 0;
  int Coins = 0;
  int score = 0;
};

struct Leveldata {
  std::vector<std::string> LevelName;  // per language
  std::vector<StarAchivement> Stars;   // in the order they are earned
};

// The most stars a level of `levels` has: the longest row of stars a screen shows.
inline size_t MostStars(const std::vector<Leveldata>& levels) {
  size_t most = 0;
  for (const Leveldata& level : levels) most = std::max(most, level.Stars.size());
  return most;
}

// The level catalogue: the list index is the level index.
class LevelHandler : public engine::Behaviour<LevelHandler> {
 public:
  std::vector<Leveldata> leveldatas;
};

}  // namespace tessaro

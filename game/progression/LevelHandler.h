#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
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

// The longest text of `levels`: a level's name or one of its goals, in any language. The labels
// that show them have this room from the scene's build.
inline size_t LongestCatalogueText(const std::vector<Leveldata>& levels) {
  size_t longest = 0;
  for (const Leveldata& level : levels) {
    for (const std::string& name : level.LevelName) longest = std::max(longest, name.size());
    for (const StarAchivement& star : level.Stars) {
      for (const std::string& goal : star.DescriptionL) longest = std::max(longest, goal.size());
    }
  }
  return longest;
}

// The level catalogue as play reads it: the one list read and checked at start-up, shared
// rather than copied, so building the scene "Game" again at a restart copies no level, goal
// or text. It keeps that list alive while any scene holds it. Every look-up by index is
// checked: an index past the end (a stored place the catalogue no longer has) throws
// std::out_of_range rather than reading past the list.
class LevelCatalogue {
 public:
  LevelCatalogue() = default;
  explicit LevelCatalogue(std::shared_ptr<const std::vector<Leveldata>> levels)
      : levels_(std::move(levels)) {}

  const std::vector<Leveldata>& list() const { return levels_ ? *levels_ : None(); }
  operator const std::vector<Leveldata>&() const { return list(); }  // NOLINT: reads as the list

  size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const Leveldata& at(size_t index) const { return list().at(index); }
  const Leveldata& operator[](size_t index) const { return at(index); }
  const Leveldata& front() const { return at(0); }
  const Leveldata& back() const { return at(size() - 1); }
  auto begin() const { return list().begin(); }
  auto end() const { return list().end(); }

 private:
  static const std::vector<Leveldata>& None() {
    static const std::vector<Leveldata> none;
    return none;
  }
  std::shared_ptr<const std::vector<Leveldata>> levels_;
};

// The level catalogue: the list index is the level index.
class LevelHandler : public engine::Behaviour<LevelHandler> {
 public:
  LevelCatalogue leveldatas;
};

}  // namespace tessaro

#pragma once

namespace tessaro {

// The chosen difficulty, stored as its integer. None lasts from the first launch until the
// player first picks one: it scores nothing and plays the easy curve.
enum class GameDifficulty { None = 0, EASY = 1, MEDIUM = 2, HARD = 3 };

// Where the next block lies: Forward toward +z, Left toward -x.
enum class BlockDir { Forward = 0, Left = 1 };

}  // namespace tessaro

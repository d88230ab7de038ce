#pragma once

namespace tessaro {

enum class GameDifficulty { None = 0, EASY = 1, MEDIUM = 2, HARD = 3 };

enum class BlockDir { Forward = 0, Left = 1 };

}  // namespace tessaro

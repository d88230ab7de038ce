#pragma once

namespace tessaro::app {

// Who the game is to the platform: the window's title and the identifier the stores (and so
// the rating link) know it by. The engine has no name of its own; it is told these.
inline constexpr const char* kWindowTitle = "Tessaro";
inline constexpr const char* kApplicationIdentifier = "com.tessaro.game";
// The log in the player's data folder, named after the game so a player can find it.
inline constexpr const char* kLogFileName = "tessaro.log";

}  // namespace tessaro::app

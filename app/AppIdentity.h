#pragma once

namespace tessaro::app {

// Who the game is to the platform: the window's title and the identifier the stores (and so
// the rating link) know it by. The engine has no name of its own; it is told these.
inline constexpr const char* kWindowTitle = "Tessaro";
inline constexpr const char* kApplicationIdentifier = "com.tessaro.game";

}  // namespace tessaro::app

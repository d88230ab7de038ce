#pragma once

namespace tessaro {

// The game's scenes, loaded by name.
inline constexpr const char* kBootScene = "Boot";
inline constexpr const char* kGameScene = "Game";
inline constexpr const char* kTutorialScene = "Tutorial";

}  // namespace tessaro

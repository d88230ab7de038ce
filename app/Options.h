#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "game/core/GameTypes.h"

namespace tessaro::app {

struct Options {
  bool headless = false;
  std::optional<uint64_t> frames;   // run this many frames, then exit
  uint32_t seed = 0;                // 0: seeded from the clock
  std::filesystem::path dataDir;    // the player's preferences and log
  std::filesystem::path sceneData;  // --data: the game's own data/ folder, for development
  bool verbose = false;             // debug lines on the console too
  bool autoplay = false;
  float autoplaySkill = 0.8f;
  // The bot's answer to the first launch's difficulty screen.
  GameDifficulty autoplayDifficulty = GameDifficulty::MEDIUM;
  bool autoplaySkipTutorial = false;  // the bot presses the tutorial's Skip
  std::filesystem::path screenshot;
  int screenshotWidth = 540;  // the picture's size in screen units
  int screenshotHeight = 960;
  int screenshotEvery = 0;     // also writes NAME-<frame>.png every this many frames (0: no)
  std::string language;        // "en" or "zh" for this launch; empty follows the system language
  std::optional<int> fps;      // cap on frames a second in a window (default: the display's rate)
  std::string ads = "normal";  // the desktop's ad stand-ins: normal, fail or none
};

// The data folder: $XDG_DATA_HOME/tessaro, else ~/.local/share/tessaro.
std::filesystem::path DefaultDataDir();

}  // namespace tessaro::app

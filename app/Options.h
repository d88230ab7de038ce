#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaro::app {

struct Options {
  bool headless = false;
  std::optional<uint64_t> frames;  // run this many frames, then exit
  uint32_t seed = 0;               // 0: seeded from the clock
  std::filesystem::path dataDir;
  bool autoplay = false;
  float autoplaySkill = 0.8f;
  std::filesystem::path screenshot;
  std::string ads = "normal";  // the desktop's ad stand-ins: normal, fail or none
};

// The data folder: $XDG_DATA_HOME/tessaro, else ~/.local/share/tessaro.
std::filesystem::path DefaultDataDir();

}  // namespace tessaro::app

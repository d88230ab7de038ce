#include "app/Run.h"

#include <chrono>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace tessaro::app {

namespace {
constexpr float kFixedFrameTime = 1.0f / 60.0f;

uint32_t SeedFrom(const Options& options) {
  if (options.seed != 0) return options.seed;
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
}  // namespace

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "tessaro";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local/share/tessaro";
  }
  return std::filesystem::current_path() / ".tessaro";
}

int Run(const Options& options) {
  engine::Engine engine({.dataDir = options.dataDir, .seed = SeedFrom(options)});
  RegisterScenes(engine);
  engine.LoadScene(kBootScene);
  const uint64_t frames = options.frames.value_or(0);
  for (uint64_t i = 0; i < frames; ++i) engine.Tick(kFixedFrameTime);
  return 0;
}

}  // namespace tessaro::app

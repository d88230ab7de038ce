// The browser build's entry: the page's address gives the options (web/pre.js turns
// ?seed=7&autoplay into --seed 7 --autoplay), and the engine lives on the heap, since the page
// calls every frame after main() has returned.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/AppIdentity.h"
#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/Run.h"
#include "app/Windowed.h"
#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace {

using tessaro::app::Options;

// The desktop's flags, those that mean something in a page; anything else is ignored with a
// line in the console, so a stray query parameter never stops the game.
Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    try {
      if (flag == "--headless") {
        options.headless = true;
      } else if (flag == "--autoplay") {
        options.autoplay = true;
      } else if (flag == "--autoplay-skip-tutorial") {
        options.autoplaySkipTutorial = true;
      } else if (flag == "--seed" && value) {
        options.seed = static_cast<uint32_t>(std::stoul(value));
        ++i;
      } else if (flag == "--frames" && value) {
        options.frames = std::stoull(value);
        ++i;
      } else if (flag == "--autoplay-skill" && value) {
        options.autoplaySkill = std::min(std::max(std::stof(value), 0.0f), 1.0f);
        ++i;
      } else if (flag == "--autoplay-difficulty" && value) {
        const std::string choice = value;
        if (choice == "easy") {
          options.autoplayDifficulty = tessaro::GameDifficulty::EASY;
        } else if (choice == "medium") {
          options.autoplayDifficulty = tessaro::GameDifficulty::MEDIUM;
        } else if (choice == "hard") {
          options.autoplayDifficulty = tessaro::GameDifficulty::HARD;
        } else {
          std::fprintf(stderr, "tessaro: ignored the difficulty %s\n", value);
        }
        ++i;
      } else if (flag == "--data-dir" && value) {
        options.dataDir = value;
        ++i;
      } else {
        std::fprintf(stderr, "tessaro: ignored the argument %s\n", flag.c_str());
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "tessaro: ignored %s %s: not a number\n", flag.c_str(), value);
      ++i;
    }
  }
  if (options.dataDir.empty()) options.dataDir = "/tessaro";
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseArguments(argc, argv);
  try {
    // The same run as the desktop's --headless: the frames at once, then the summary.
    if (options.headless) return tessaro::app::Run(options);

    const uint32_t seed =
        options.seed != 0
            ? options.seed
            : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    static std::unique_ptr<engine::Engine> engine;
    engine = std::make_unique<engine::Engine>(
        engine::EngineConfig{.dataDir = options.dataDir,
                             .seed = seed,
                             .applicationIdentifier = tessaro::app::kApplicationIdentifier});
    tessaro::RegisterScenes(*engine);
    engine->LoadScene(tessaro::kBootScene);
    if (options.autoplay) {
      tessaro::app::StartAutoplay(*engine, options.autoplaySkill, seed, options.autoplayDifficulty,
                                  options.autoplaySkipTutorial);
    }
    return tessaro::app::RunWindowed(options, *engine);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaro: %s\n", e.what());
    return 2;
  }
}

#endif

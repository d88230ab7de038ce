// The browser build's entry: the page's address gives the options (web/pre.js turns
// ?seed=7&autoplay into --seed=7 --autoplay, parsed by the desktop's own parser), and the engine
// lives on the heap, since the page calls every frame after main() has returned.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppIdentity.h"
#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/Options.h"
#include "app/Run.h"
#include "app/Windowed.h"
#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace {

using tessaro::app::Options;

// A refusal of the address's parameters, shown on the page (the console alone is not seen on
// a phone) and published for the smoke test.
// clang-format off
EM_JS(void, tessaro_refuse, (const char* text), {
  const message = UTF8ToString(text);
  const s = Module.tessaro || (Module.tessaro = {});
  s.refusal = message;
  if (Module.setStatus) Module.setStatus("Tessaro cannot start: " + message);
});
// clang-format on

int Refuse(const std::string& message) {
  std::fprintf(stderr, "tessaro: %s\n", message.c_str());
  tessaro_refuse(message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaro::app;
  ParsedCommandLine parsed =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), CommandLineSource::kPage);
  if (parsed.exitCode) return Refuse(parsed.message);
  for (const std::string& name : parsed.ignored) {
    std::fprintf(stderr, "tessaro: ignored the parameter %s\n", name.c_str());
  }
  Options options = std::move(parsed.options);
  // The page keeps its data in IndexedDB (web/pre.js) and draws no pictures of its own.
  if (!options.dataDir.empty() || !options.sceneData.empty() || !options.screenshot.empty()) {
    return Refuse("data-dir, data and screenshot are the desktop's, not a page's");
  }
  options.dataDir = "/tessaro";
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
                             .applicationIdentifier = tessaro::app::kApplicationIdentifier,
                             .logFileName = tessaro::app::kLogFileName});
    tessaro::RegisterScenes(*engine, SceneOptionsFor(options));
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

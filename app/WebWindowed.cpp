// The browser's run: the page owns the loop, so each frame is a call from the browser
// (emscripten_set_main_loop) instead of an iteration of a blocking loop.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "app/AppIdentity.h"
#include "app/GameKeys.h"
#include "app/Windowed.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/platform/PointerRouter.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/core/PreferenceKeys.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro::app {

namespace {

// The page's side (web/pre.js): copies the data folder to IndexedDB, one copy at a time.
// clang-format off
EM_JS(void, tessaro_sync_store, (), { Module.tessaroSyncStore(); });
// clang-format on

// What the page and its smoke test can read of the game, published after every frame.
// clang-format off
EM_JS(void, tessaro_publish, (double frames, int score, int best, double pixel), {
  const s = Module.tessaro || (Module.tessaro = {});
  if (s.firstFrameMs === undefined) s.firstFrameMs = performance.now();
  s.frames = frames;
  s.score = score;
  s.best = best;
  if (pixel >= 0)
    s.pixel = [ (pixel >>> 24) & 255, (pixel >>> 16) & 255, (pixel >>> 8) & 255, pixel & 255 ];
});
// clang-format on

// ?fixed in the address: every frame advances the game by 1/60 s, whatever the time between
// frames, as in the desktop's headless runs (the smoke test holds the pointer for frames).
// clang-format off
EM_JS(int, tessaro_fixed_step, (), { return Module.tessaroFixedStep ? 1 : 0; });
// clang-format on

// A pixel asked for by the page (Module.tessaro.wantPixel = [x, y], in canvas pixels from the
// top left), or -1 when none is asked for. Read before the browser presents the frame.
// clang-format off
EM_JS(double, tessaro_wanted_pixel, (), {
  const s = Module.tessaro;
  if (!s || !s.wantPixel) return -1;
  const p = s.wantPixel;
  s.wantPixel = null;
  return p[0] * 65536 + p[1];
});
// clang-format on

// Changes to the data folder since the last look, told by the files' names, sizes and times:
// a committed write of the preference database changes at least one of them.
class FolderWatch {
 public:
  explicit FolderWatch(std::filesystem::path folder) : folder_(std::move(folder)) {
    last_ = Signature();
  }
  bool Changed() {
    std::string now = Signature();
    if (now == last_) return false;
    last_ = std::move(now);
    return true;
  }

 private:
  std::string Signature() const {
    std::string s;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      s += entry.path().filename().string();
      s += ':' + std::to_string(static_cast<unsigned long long>(entry.file_size(ec)));
      s += ':' +
           std::to_string(
               static_cast<long long>(entry.last_write_time(ec).time_since_epoch().count())) +
           ';';
    }
    return s;
  }

  std::filesystem::path folder_;
  std::string last_;
};

struct WebLoop {
  WebLoop(const Options& o, engine::Engine& e) : options(o), engine(e), watch(o.dataDir) {
    engine.set_drawer(&renderer);
    try {
      engine.audio().set_backend(std::make_unique<engine::MixerBackend>());
    } catch (const std::exception& error) {
      engine.log().Print("no sound: ", error.what());
    }
  }

  void Frame() {
    const glm::ivec2 size = window.size();
    engine.ui().set_screenSize(size.x, size.y);
    renderer.set_viewportSize(window.drawableSize());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      inputSeen = true;
      HandleGameKeys(event, engine);
      if (!window.HandleEvent(event)) pointer.Handle(event, engine.input(), engine.ui(), size);
    }
    // The page calls every refresh; the game moves in the same whole steps as on the desktop,
    // and a still screen skips its refreshes until what is due (the browser keeps the picture).
    const double now = emscripten_get_now() / 1000.0;
    int due = 1;
    if (!fixedStep) {
      if (pacer.still()) {
        const bool input = inputSeen;
        if (!input && (!pacer.wakeAt() || now < *pacer.wakeAt())) return;
        due = pacer.StepsAfterSleep(now);
      } else {
        due = pacer.StepsDue(now);
        if (due == 0) return;
      }
    }
    inputSeen = false;
    engine.Tick(static_cast<float>(due * engine::FramePacer::kStep));
    pacer.Ticked(due, now, engine.activity(), engine.time().unscaledTime,
                 renderer.lastFrame().pictureChanged);
    frames += static_cast<uint64_t>(due);

    double pixel = -1;
    if (const double wanted = tessaro_wanted_pixel(); wanted >= 0) {
      const int x = static_cast<int>(wanted / 65536), y = static_cast<int>(wanted) % 65536;
      unsigned char rgba[4] = {0, 0, 0, 0};
      const glm::ivec2 pixels = window.drawableSize();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glReadPixels(x, pixels.y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      pixel = static_cast<double>((static_cast<uint32_t>(rgba[0]) << 24) |
                                  (static_cast<uint32_t>(rgba[1]) << 16) |
                                  (static_cast<uint32_t>(rgba[2]) << 8) | rgba[3]);
    }
    const auto* progress = engine.FindObjectOfType<LevelProgressManager>();
    tessaro_publish(static_cast<double>(frames), progress ? progress->Score() : -1,
                    engine.prefs().GetInt(keys::HighScore.name), pixel);
    // Every committed write goes to IndexedDB at the end of its frame; a closed tab loses only
    // a write whose copy had not finished.
    if (watch.Changed()) tessaro_sync_store();
    if (options.frames && frames >= *options.frames) emscripten_cancel_main_loop();
  }

  const Options options;
  engine::Engine& engine;
  engine::Window window{engine::WindowDesc{.title = kWindowTitle}};
  engine::Renderer renderer;
  engine::PointerRouter pointer;
  FolderWatch watch;
  const bool fixedStep = tessaro_fixed_step() != 0;
  engine::FramePacer pacer{emscripten_get_now() / 1000.0};
  bool inputSeen = false;  // since the last tick
  uint64_t frames = 0;
};

}  // namespace

int RunWindowed(const Options& options, engine::Engine& engine) {
  if (!options.screenshot.empty()) {
    std::fprintf(stderr, "tessaro: the browser build draws no screenshots\n");
    return 2;
  }
  // Lives as long as the page: the browser calls each frame after this function has returned,
  // so `engine` must too (app/WebMain.cpp keeps it on the heap; the caller's stack is reused).
  static std::unique_ptr<WebLoop> loop;
  loop = std::make_unique<WebLoop>(options, engine);
  emscripten_set_main_loop([] { loop->Frame(); }, 0, 1);
  return 0;
}

}  // namespace tessaro::app

#endif

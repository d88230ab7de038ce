// The browser's run: the page owns the loop, so each frame is a call from the browser
// (emscripten_set_main_loop) instead of an iteration of a blocking loop.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "app/AppIdentity.h"
#include "app/GameKeys.h"
#include "app/Windowed.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/input/Input.h"
#include "engine/platform/PointerRouter.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/ResolutionScale.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/core/ContinueData.h"
#include "game/core/PreferenceKeys.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro::app {

namespace {

// The world keeps at least this many pixels per screen unit (CSS pixel) when frames are slow:
// as sharp as a phone of pixel ratio 0.75 would draw it, smoothed; the text stays at full
// density whatever the world's scale.
constexpr float kWorldDensity = 0.75f;

// The page's side (web/pre.js): keeps a file of the data folder in the page's synchronous
// storage before the call returns, or forgets one that is gone; and copies the whole folder
// to IndexedDB, one copy at a time.
// clang-format off
EM_JS(void, tessaro_keep_file, (const char* name), { Module.tessaroKeepFile(UTF8ToString(name)); });
EM_JS(void, tessaro_forget_file, (const char* name), {
  Module.tessaroForgetFile(UTF8ToString(name));
});
EM_JS(void, tessaro_sync_store, (), { Module.tessaroSyncStore(); });
// Whether the page's main pointer is a fine one (a mouse, a trackpad): a keyboard is likely.
EM_JS(int, tessaro_fine_pointer, (), {
  return typeof matchMedia === "function" && matchMedia("(pointer: fine)").matches ? 1 : 0;
});
// clang-format on

// What the page and its smoke test can read of the game, published after every frame.
// clang-format off
EM_JS(void, tessaro_publish,
      (double frames, double draws, int score, int best, int saved, double pixel), {
  const s = Module.tessaro || (Module.tessaro = {});
  s.draws = draws;
  s.saved = saved;
  if (s.firstFrameMs === undefined) s.firstFrameMs = performance.now();
  s.frames = frames;
  s.score = score;
  s.best = best;
  if (pixel >= 0)
    s.pixel = [ (pixel >>> 24) & 255, (pixel >>> 16) & 255, (pixel >>> 8) & 255, pixel & 255 ];
});
EM_JS(void, tessaro_publish_screen, (int width, int height, int pixelsX, int pixelsY, int worldX,
                                     int worldY, int keyHints), {
  const s = Module.tessaro || (Module.tessaro = {});
  s.screen = [width, height];
  s.pixels = [pixelsX, pixelsY];
  s.world = [worldX, worldY];
  s.keyHints = keyHints !== 0;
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

// The buttons a tap would press now (Module.tessaro.wantButtons = true asks; the answer is
// Module.tessaro.buttons, name -> centre in page pixels), for the smoke test's touches.
// clang-format off
EM_JS(int, tessaro_buttons_wanted, (), {
  const s = Module.tessaro;
  if (!s || !s.wantButtons) return 0;
  s.wantButtons = false;
  s.buttonsNext = {};
  return 1;
});
EM_JS(void, tessaro_publish_button, (const char* name, double x, double y), {
  Module.tessaro.buttonsNext[UTF8ToString(name)] = [x, y];
});
EM_JS(void, tessaro_buttons_done, (), { Module.tessaro.buttons = Module.tessaro.buttonsNext; });
// clang-format on

void PublishButtons(const engine::UiSystem& ui) {
  const glm::vec2 canvas = ui.canvasSize();
  const float pixelsPerUnit = static_cast<float>(ui.screenSize().x) / canvas.x;
  for (const engine::UiSystem::HitTarget& target : ui.HitTargets()) {
    auto* button = target.object->GetComponent<engine::Button>();
    if (!button || !button->interactable) continue;
    const glm::vec2 centre = (target.min + target.max) * 0.5f;
    // Covered by another screen: the topmost element there belongs to another button or none.
    const std::vector<engine::GameObject*> hits = ui.RaycastAll(centre);
    engine::Button* topmost = nullptr;
    for (engine::Transform* t = hits.empty() ? nullptr : &hits.front()->transform(); t && !topmost;
         t = t->parent()) {
      topmost = t->gameObject().GetComponent<engine::Button>();
    }
    if (topmost != button) continue;
    tessaro_publish_button(target.object->name().c_str(), centre.x * pixelsPerUnit,
                           (canvas.y - centre.y) * pixelsPerUnit);
  }
  tessaro_buttons_done();
}

// Changes to the data folder since the last look, told by each file's size and time: a
// committed write of the preference database changes at least one of them.
class FolderWatch {
 public:
  struct Changes {
    std::vector<std::string> changed;  // new or rewritten files
    std::vector<std::string> removed;
    bool any() const { return !changed.empty() || !removed.empty(); }
  };

  explicit FolderWatch(std::filesystem::path folder) : folder_(std::move(folder)) {
    last_ = Look();
  }
  Changes Changed() {
    std::map<std::string, std::string> now = Look();
    Changes changes;
    for (const auto& [name, signature] : now) {
      const auto before = last_.find(name);
      if (before == last_.end() || before->second != signature) changes.changed.push_back(name);
    }
    for (const auto& entry : last_) {
      if (!now.count(entry.first)) changes.removed.push_back(entry.first);
    }
    last_ = std::move(now);
    return changes;
  }

 private:
  std::map<std::string, std::string> Look() const {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      files[entry.path().filename().string()] =
          std::to_string(static_cast<unsigned long long>(entry.file_size(ec))) + ':' +
          std::to_string(
              static_cast<long long>(entry.last_write_time(ec).time_since_epoch().count()));
    }
    return files;
  }

  std::filesystem::path folder_;
  std::map<std::string, std::string> last_;
};

// The log is no progress, and it grows: it goes to IndexedDB only.
bool KeptAtOnce(const std::string& file) {
  return file.size() < 4 || file.compare(file.size() - 4, 4, ".log") != 0;
}

struct WebLoop {
  WebLoop(const Options& o, engine::Engine& e, TickWatch w)
      : options(o), engine(e), tickWatch(std::move(w)), watch(o.dataDir) {
    engine.set_drawer(&renderer);
    engine.input().set_keyboardLikely(tessaro_fine_pointer() != 0);
    try {
      engine.audio().set_backend(std::make_unique<engine::MixerBackend>());
    } catch (const std::exception& error) {
      engine.log().Print("no sound: ", error.what());
    }
  }

  void Frame() {
    // The canvas's buffer is its box on the page times the device's pixel ratio, whatever the
    // page's shape (SDL follows the box as the page is resized or turned).
    const glm::ivec2 size = window.size();
    const glm::ivec2 pixels = window.drawableSize();
    engine.ui().set_screenSize(size.x, size.y);
    renderer.set_viewportSize(pixels);
    const float ratio = size.x > 0 ? static_cast<float>(pixels.x) / static_cast<float>(size.x) : 1;
    if (ratio != pixelRatio) {
      pixelRatio = ratio;
      // Starts at the density of a phone of pixel ratio 2, and moves with the frame time.
      scale = engine::ResolutionScale(engine::ResolutionScale::FloorFor(ratio, kWorldDensity),
                                      engine::ResolutionScale::FloorFor(ratio, 2.0f));
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      inputSeen = true;
      HandleGameKeys(event, engine);
      if (!window.HandleEvent(event)) pointer.Handle(event, engine.input(), engine.ui(), size);
    }
    // The page calls every refresh; the game moves in the same whole steps as on the desktop,
    // and a still screen skips its refreshes until what is due (the browser keeps the picture).
    const double now = emscripten_get_now() / 1000.0;
    // The world's scale follows the time from a drawn frame to the next call: the drawing's
    // cost as the page shows it. Refreshes skipped on a still screen cost nothing and say
    // nothing of it.
    if (drewLast) renderer.set_worldScale(scale.Observe(static_cast<float>(now - lastCall)));
    lastCall = now;
    drewLast = false;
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
    // What the watch does counts as part of the tick, as in the desktop's window.
    const bool goOn = !tickWatch || tickWatch(engine);
    pacer.Ticked(due, now, engine.activity(), engine.time().unscaledTime,
                 renderer.lastFrame().pictureChanged);
    frames += static_cast<uint64_t>(due);
    drewLast = true;

    double pixel = -1;
    if (const double wanted = tessaro_wanted_pixel(); wanted >= 0) {
      const int x = static_cast<int>(wanted / 65536), y = static_cast<int>(wanted) % 65536;
      unsigned char rgba[4] = {0, 0, 0, 0};
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glReadPixels(x, pixels.y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      pixel = static_cast<double>((static_cast<uint32_t>(rgba[0]) << 24) |
                                  (static_cast<uint32_t>(rgba[1]) << 16) |
                                  (static_cast<uint32_t>(rgba[2]) << 8) | rgba[3]);
    }
    const auto* progress = engine.FindObjectOfType<LevelProgressManager>();
    tessaro_publish(static_cast<double>(frames), static_cast<double>(++draws),
                    progress ? progress->Score() : -1, engine.prefs().GetInt(keys::HighScore.name),
                    SavedScore(), pixel);
    if (tessaro_buttons_wanted()) PublishButtons(engine.ui());
    const glm::ivec2 world = renderer.worldSize();
    tessaro_publish_screen(size.x, size.y, pixels.x, pixels.y, world.x, world.y,
                           engine.input().keyboardLikely() ? 1 : 0);
    // Every committed write is kept at the end of its frame, before the page can be closed
    // (the page's synchronous storage), and copied to IndexedDB after it.
    const FolderWatch::Changes changes = watch.Changed();
    for (const std::string& file : changes.changed) {
      if (KeptAtOnce(file)) tessaro_keep_file(file.c_str());
    }
    for (const std::string& file : changes.removed) {
      if (KeptAtOnce(file)) tessaro_forget_file(file.c_str());
    }
    if (changes.any()) tessaro_sync_store();
    if (!goOn || (options.frames && frames >= *options.frames)) emscripten_cancel_main_loop();
  }

  // The score of the stored run, -1 when none is stored: what a tab closed now would resume.
  int SavedScore() {
    std::string text = engine.prefs().GetString(keys::ContinueData.name);
    if (text != savedText) {
      const auto run = ParseContinueData(text);
      savedScore = run ? run->score : -1;
      savedText = std::move(text);
    }
    return savedScore;
  }

  const Options options;
  engine::Engine& engine;
  const TickWatch tickWatch;
  engine::Window window{engine::WindowDesc{.title = kWindowTitle, .minWidth = 0, .minHeight = 0}};
  engine::Renderer renderer;
  engine::PointerRouter pointer;
  FolderWatch watch;
  const bool fixedStep = tessaro_fixed_step() != 0;
  engine::FramePacer pacer{emscripten_get_now() / 1000.0};
  bool inputSeen = false;  // since the last tick
  float pixelRatio = 0.0f;
  engine::ResolutionScale scale{1.0f, 1.0f};
  double lastCall = 0.0;  // seconds, the last call from the page
  bool drewLast = false;  // whether that call ticked and drew
  uint64_t frames = 0;    // steps of 1/60 s
  uint64_t draws = 0;     // ticks drawn, one a call at most
  std::string savedText;
  int savedScore = -1;
};

}  // namespace

int RunWindowed(const Options& options, engine::Engine& engine, const TickWatch& watch) {
  if (!options.screenshot.empty()) {
    std::fprintf(stderr, "tessaro: the browser build draws no screenshots\n");
    return 2;
  }
  // Lives as long as the page: the browser calls each frame after this function has returned,
  // so `engine` must too (app/WebMain.cpp keeps it on the heap; the caller's stack is reused).
  static std::unique_ptr<WebLoop> loop;
  loop = std::make_unique<WebLoop>(options, engine, watch);
  emscripten_set_main_loop([] { loop->Frame(); }, 0, 1);
  return 0;
}

}  // namespace tessaro::app

#endif

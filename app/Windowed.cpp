#include "app/Windowed.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "app/AppIdentity.h"
#include "app/GameKeys.h"
#include "app/StartupProbe.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/platform/PointerRouter.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace tessaro::app {

namespace {

constexpr float kScreenshotFrameTime = 1.0f / 60.0f;
constexpr uint64_t kScreenshotFrames = 120;

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // the kernel counts KiB
}

template <class T>
T Median(std::vector<T> values) {
  if (values.empty()) return T{};
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Keeps the drawer installed only as long as the renderer lives.
struct DrawerScope {
  DrawerScope(engine::Engine& e, engine::Renderer& r) : engine(e) { engine.set_drawer(&r); }
  ~DrawerScope() { engine.set_drawer(nullptr); }
  engine::Engine& engine;
};

// The sound device for the length of the run; without one the game plays on silently.
struct SoundScope {
  explicit SoundScope(engine::Engine& e) : engine(e) {
    try {
      engine.audio().set_backend(std::make_unique<engine::MixerBackend>());
    } catch (const std::exception& error) {
      engine.log().Warn("no sound: ", error.what());
    }
  }
  ~SoundScope() { engine.audio().set_backend(nullptr); }
  engine::Engine& engine;
};

// The UI lays out for the window's shape and reads pointer positions in its units.
void FollowWindowSize(engine::Engine& engine, const engine::Window& window,
                      engine::Renderer& renderer) {
  const glm::ivec2 size = window.size();
  engine.ui().set_screenSize(size.x, size.y);
  renderer.set_viewportSize(window.drawableSize());
}

int RunScreenshot(const Options& options, engine::Engine& engine) {
  // Checked first, so a mistyped path fails at once instead of after every frame has run.
  const std::filesystem::path folder = std::filesystem::absolute(options.screenshot).parent_path();
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error("cannot write " + options.screenshot.string() + ": the folder " +
                             folder.string() + " does not exist");
  }
  engine::Window window(
      {.width = options.screenshotWidth, .height = options.screenshotHeight, .offscreen = true});
  engine::Renderer renderer;
  FollowWindowSize(engine, window, renderer);
  DrawerScope drawer(engine, renderer);

  const uint64_t frames = std::max<uint64_t>(options.frames.value_or(kScreenshotFrames), 1);
  std::vector<double> cpu;
  std::vector<int> draws;
  double firstFrame = 0.0;
  engine::RgbaImage image;
  StartupProbe probe;
  for (uint64_t i = 0; i < frames; ++i) {
    engine.Tick(kScreenshotFrameTime);
    probe.AfterFrame(engine);
    cpu.push_back(renderer.lastFrame().mainThreadSeconds);
    draws.push_back(renderer.lastFrame().drawCalls);
    if (i == 0) {
      glFinish();
      firstFrame = SecondsSinceProcessStart();
    }
    if (i + 1 == frames) image = renderer.ReadPixels();
    if (options.screenshotEvery > 0 && (i + 1) % options.screenshotEvery == 0) {
      std::filesystem::path series = options.screenshot;
      series.replace_filename(options.screenshot.stem().string() + "-" + std::to_string(i + 1) +
                              options.screenshot.extension().string());
      engine::WritePng(series, renderer.ReadPixels());
    }
    window.SwapBuffers();
  }
  engine::WritePng(options.screenshot, image);

  std::printf("screenshot: %s (%dx%d)\n", options.screenshot.c_str(), image.width, image.height);
  std::printf("frames: %llu\n", static_cast<unsigned long long>(frames));
  std::printf("time to first frame: %.0f ms\n", firstFrame * 1000.0);
  if (probe.startScreenSeconds()) {
    std::printf("time to the start screen: %.0f ms\n", *probe.startScreenSeconds() * 1000.0);
  }
  std::printf("main thread in the renderer per frame (median, GPU work not included): %.3f ms\n",
              Median(cpu) * 1000.0);
  std::printf("draw calls per frame: median %d, max %d\n", Median(draws),
              *std::max_element(draws.begin(), draws.end()));
  std::printf("peak resident memory: %.1f MiB\n", PeakResidentMiB());
  return 0;
}

// Longest single wait for an event while nothing is due.
constexpr int kLongestSleepMs = 1000;

double ClockSeconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Waits for input, for another thread's wake (an SDL event too), or until `until` on the
// clock; true when an event came.
bool WaitForEventUntil(std::optional<double> until) {
  for (;;) {
    int waitMs = kLongestSleepMs;
    if (until) {
      const double left = *until - ClockSeconds();
      if (left <= 0.0) return false;
      waitMs = std::min(waitMs, static_cast<int>(std::ceil(left * 1000.0)));
    }
    if (SDL_WaitEventTimeout(nullptr, waitMs) == 1) return true;
  }
}

// The earlier of two moments, where none means never.
std::optional<double> Earlier(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// Breaks the loop's sleep when another thread wakes the engine (a service's answer).
struct WakeScope {
  explicit WakeScope(engine::Engine& e) : engine(e) {
    const Uint32 type = SDL_RegisterEvents(1);
    if (type == static_cast<Uint32>(-1)) return;
    engine.set_wakeSignal([type] {
      SDL_Event event{};
      event.type = type;
      SDL_PushEvent(&event);
    });
  }
  ~WakeScope() { engine.set_wakeSignal(nullptr); }
  engine::Engine& engine;
};

// Hands the window's events to the game; false once the window is to close.
bool HandleEvents(engine::Engine& engine, engine::Window& window, engine::Renderer& renderer,
                  engine::PointerRouter& pointer) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      renderer.Invalidate();
    }
    HandleGameKeys(event, engine);
    if (!window.HandleEvent(event))
      pointer.Handle(event, engine.input(), engine.ui(), window.size());
  }
  return !window.closeRequested();
}

int RunInWindow(const Options& options, engine::Engine& engine, const TickWatch& watch) {
  engine::Window window({.title = kWindowTitle});
  engine::Renderer renderer;
  // The window keeps showing its last picture: a frame that would draw it again draws nothing.
  renderer.set_drawOnlyChanges(true);
  DrawerScope drawer(engine, renderer);
  WakeScope wake(engine);
  // The sound device takes a good tenth of a second to open: after the first frame is up.
  std::optional<SoundScope> sound;
  engine::PointerRouter pointer;
  StartupProbe probe;

  // The game moves in fixed steps, as headless; the clock says how many a tick covers. A cap
  // of the player's lets a tick cover the steps of its longer period.
  const double cap = options.fps ? 1.0 / *options.fps : 0.0;
  const int mostSteps = std::max(engine::FramePacer::kMostCatchUp,
                                 static_cast<int>(std::ceil(cap / engine::FramePacer::kStep)));
  const double start = ClockSeconds();
  engine::FramePacer pacer(start, mostSteps);
  // A run of a set number of frames ends when the game has covered that many steps, still
  // screens slept through included.
  const std::optional<double> endAt =
      options.frames
          ? std::optional<double>(start + static_cast<double>(*options.frames) * pacer.kStep)
          : std::nullopt;
  uint64_t steps = 0;
  double lastTick = start;
  while (!options.frames || steps < *options.frames) {
    if (pacer.still()) WaitForEventUntil(Earlier(pacer.wakeAt(), endAt));
    FollowWindowSize(engine, window, renderer);
    if (!HandleEvents(engine, window, renderer, pointer)) break;
    double now = ClockSeconds();
    int due = pacer.still() ? pacer.StepsAfterSleep(now) : pacer.StepsDue(now);
    // Asleep at the end of a run of set length: what is left (a stall's dropped time too) is
    // covered at once, so the run is as long as a headless one.
    if (pacer.still() && endAt && now >= *endAt) due = static_cast<int>(*options.frames - steps);
    if (due == 0 || now < lastTick + cap) {
      // The next step is not due yet (a display faster than the steps, or the player's cap).
      const double next = std::max(pacer.nextStepAt(), lastTick + cap);
      WaitForEventUntil(next);
      continue;
    }
    if (options.frames) due = static_cast<int>(std::min<uint64_t>(due, *options.frames - steps));
    engine.Tick(static_cast<float>(due * pacer.kStep));
    steps += static_cast<uint64_t>(due);
    lastTick = now;
    if (renderer.lastFrame().drawn) window.SwapBuffers();
    probe.AfterFrame(engine);
    if (!sound) sound.emplace(engine);
    // What the watch does counts as part of the tick, so it is in the report that follows.
    const bool goOn = !watch || watch(engine);
    pacer.Ticked(due, ClockSeconds(), engine.activity(), engine.time().unscaledTime,
                 renderer.lastFrame().pictureChanged);
    if (!goOn) break;
  }
  return 0;
}

}  // namespace

int RunWindowed(const Options& options, engine::Engine& engine, const TickWatch& watch) {
  if (!options.screenshot.empty()) return RunScreenshot(options, engine);
  return RunInWindow(options, engine, watch);
}

}  // namespace tessaro::app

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
#include <thread>
#include <vector>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "app/AppIdentity.h"
#include "app/GameKeys.h"
#include "app/StartupProbe.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/platform/PointerRouter.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace tessaro::app {

namespace {

constexpr float kScreenshotFrameTime = 1.0f / 60.0f;
constexpr uint64_t kScreenshotFrames = 120;
constexpr float kLongestFrame = 1.0f / 20.0f;  // a stall must not fling the character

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

// Frames a second when neither the player nor the display says.
constexpr int kDefaultRefresh = 60;
// Longest single wait for an event while nothing moves.
constexpr int kLongestSleepMs = 1000;

int RunInWindow(const Options& options, engine::Engine& engine) {
  using Clock = std::chrono::steady_clock;
  engine::Window window({.title = kWindowTitle});
  engine::Renderer renderer;
  // The window keeps showing its last picture: a frame that would draw it again draws nothing.
  renderer.set_drawOnlyChanges(true);
  DrawerScope drawer(engine, renderer);
  // The sound device takes a good tenth of a second to open: after the first frame is up.
  std::optional<SoundScope> sound;
  engine::PointerRouter pointer;

  // With vsync the swap paces the loop; without, or with a cap of the player's, it sleeps.
  const int refresh = window.refreshRate() > 0 ? window.refreshRate() : kDefaultRefresh;
  const bool paced = options.fps.has_value() || !window.vsync();
  const auto framePeriod = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / options.fps.value_or(refresh)));
  const float periodSeconds = std::chrono::duration<float>(framePeriod).count();

  auto last = Clock::now();
  StartupProbe probe;
  auto nextFrame = last;
  bool stillBefore = false;
  float pendingDt = -1.0f;  // a frame time chosen while sleeping, else measured
  for (uint64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
    FollowWindowSize(engine, window, renderer);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        renderer.Invalidate();
      }
      HandleGameKeys(event, engine);
      if (!window.HandleEvent(event))
        pointer.Handle(event, engine.input(), engine.ui(), window.size());
    }
    if (window.closeRequested()) break;
    const auto now = Clock::now();
    float dt = std::min(std::chrono::duration<float>(now - last).count(), kLongestFrame);
    if (pendingDt >= 0.0f) dt = pendingDt;
    pendingDt = -1.0f;
    last = now;
    engine.Tick(dt);
    const bool drawn = renderer.lastFrame().drawn;
    if (drawn) window.SwapBuffers();
    probe.AfterFrame(engine);
    if (!sound) sound.emplace(engine);

    // Nothing moves and the picture stood still for two frames: sleep until input or the
    // next timed event instead of drawing the same picture again.
    const engine::Activity activity = engine.activity();
    // The bot counts frames between its moves, so a window it plays in never sleeps.
    const bool still =
        !options.autoplay && !activity.moving && !renderer.lastFrame().pictureChanged;
    if (still && stillBefore) {
      const double untilEvent = activity.nextTimedEvent
                                    ? std::max(*activity.nextTimedEvent - engine.time().time, 0.0)
                                    : -1.0;
      const auto wakeAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(untilEvent));
      bool input = false;
      for (;;) {
        // A run of a set number of frames counts every frame period it sleeps through, so
        // it ends on time even on a still screen.
        int waitMs = options.frames ? std::max(1, static_cast<int>(periodSeconds * 1000.0f))
                                    : kLongestSleepMs;
        if (untilEvent >= 0.0) {
          const auto left = std::chrono::duration<double>(wakeAt - Clock::now()).count();
          if (left <= 0.0) break;
          waitMs = std::min(waitMs, static_cast<int>(std::ceil(left * 1000.0)));
        }
        if (SDL_WaitEventTimeout(nullptr, waitMs) == 1) {
          input = true;
          break;
        }
        if (options.frames && ++frame >= *options.frames) return 0;
      }
      // Game time stands still while nothing moves, but for the wait a routine asked for.
      pendingDt = input || untilEvent < 0.0 ? periodSeconds : static_cast<float>(untilEvent);
      last = nextFrame = Clock::now();
      continue;
    }
    stillBefore = still;
    if (paced) {
      nextFrame = std::max(nextFrame + framePeriod, Clock::now() - framePeriod);
      std::this_thread::sleep_until(nextFrame);
    } else if (!drawn) {
      // Not swapped, so vsync did not hold the frame back: it waits a refresh of its own.
      std::this_thread::sleep_for(framePeriod);
      nextFrame = Clock::now();
    }
  }
  return 0;
}

}  // namespace

int RunWindowed(const Options& options, engine::Engine& engine) {
  if (!options.screenshot.empty()) return RunScreenshot(options, engine);
  return RunInWindow(options, engine);
}

}  // namespace tessaro::app

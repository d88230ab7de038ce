// What one frame of play really costs: the bot plays, every frame is drawn and finished by the
// GPU (glFinish) before the clock stops, and the whole process's CPU time is counted, driver
// threads included. Runs in a window (under Xvfb when there is no display) or off screen.
//
//   tessaro_frame_bench [--offscreen] [--size 540x960] [--frames 600] [--seed 1]
//                       [--png out.png] [--assert-no-alloc] [--trace-alloc] [--passes]
//
// --passes waits for the GPU after every pass of the frame and prints what each pass cost the
// whole process in CPU time (the frame's own figures are then slower than in play).
// --trace-alloc prints the call stack of every heap allocation after the warm-up to stderr, on
// any thread, from the frame's tick to its finished swap
// (addresses for addr2line -e tessaro_frame_bench), each frame's after a "-- frame N" line and
// followed by a "-- that frame: ..." line naming what else it did.
//
// Heap allocations are counted by the operator new below, which exists only in this program.

#include <execinfo.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "app/Autoplay.h"
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/Scenes.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
// Set for one frame by --trace-alloc: every allocation prints its call stack to stderr.
std::atomic<bool> gTrace{false};

void Trace() {
  if (!gTrace.exchange(false)) return;  // no tracing of the tracer's own allocations
  void* stack[24];
  const int depth = backtrace(stack, 24);
  std::fputs("-- allocation\n", stderr);
  backtrace_symbols_fd(stack, depth, 2);
  gTrace = true;
}
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Trace();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const size_t a = static_cast<size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return operator new(size, align);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// Frames before this one load scenes, build the atlas and warm the driver's caches.
constexpr uint64_t kWarmUp = 120;

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// CPU seconds of the whole process, every thread of the GL driver included.
double ProcessCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// CPU seconds of the calling thread alone.
double ThreadCpu() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Seconds since the kernel started this process.
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t pos = text.rfind(')');
  if (pos == std::string::npos) return 0.0;
  for (int field = 2; field < 22 && pos != std::string::npos; ++field)
    pos = text.find(' ', pos + 1);
  if (pos == std::string::npos) return 0.0;
  const double started =
      std::strtod(text.c_str() + pos + 1, nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
}

template <class T>
T Percentile(std::vector<T> values, double p) {
  if (values.empty()) return T{};
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(i), values.end());
  return values[i];
}

struct Args {
  bool offscreen = false;
  int width = 540;
  int height = 960;
  uint64_t frames = 600;
  uint32_t seed = 1;
  std::string png;
  bool assertNoAlloc = false;
  bool traceAlloc = false;
  bool passes = false;
};

bool Parse(int argc, char** argv, Args& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--offscreen") {
      args.offscreen = true;
    } else if (a == "--assert-no-alloc") {
      args.assertNoAlloc = true;
    } else if (a == "--trace-alloc") {
      args.traceAlloc = true;
    } else if (a == "--passes") {
      args.passes = true;
    } else if (a == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &args.width, &args.height) != 2) return false;
    } else if (a == "--frames" && hasValue) {
      args.frames = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--seed" && hasValue) {
      args.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--png" && hasValue) {
      args.png = argv[++i];
    } else {
      return false;
    }
  }
  return args.frames > kWarmUp && args.width > 0 && args.height > 0;
}

int Run(const Args& args) {
  char dataDir[] = "/tmp/tessaro-frame-bench-XXXXXX";
  if (!mkdtemp(dataDir)) return 2;
  int status = 0;
  {
    engine::Engine engine({.dataDir = dataDir, .seed = args.seed, .logToStderr = false});
    tessaro::RegisterScenes(engine);
    engine.LoadScene(tessaro::kBootScene);
    tessaro::app::StartAutoplay(engine, 0.8f, args.seed);
    engine::Window window(
        {.width = args.width, .height = args.height, .offscreen = args.offscreen});
    engine::Renderer renderer;
    engine.set_drawer(&renderer);
    engine.ui().set_screenSize(window.size().x, window.size().y);
    renderer.set_viewportSize(window.drawableSize());
    renderer.set_passTiming(args.passes);
    // Kept as floats, and only the ones this run prints: over ten minutes of frames the lists
    // become a share of the peak memory the bench reports.
    std::vector<float> passes[engine::RenderStats::kPassCount];
    // The main thread's wall time in each pass and in the swap, and what of it went waiting.
    constexpr int kSwap = engine::RenderStats::kPassCount;
    std::vector<float> mainWall[kSwap + 1], mainWait[kSwap + 1];

    std::vector<float> wall, cpu, mainThread;
    std::vector<int> draws;
    size_t shadowRedraws = 0, wholeShadowRedraws = 0;
    double shadowShare = 0.0;
    std::vector<uint32_t> allocations;
    // The figures' own lists are made whole before the first frame: grown while frames are
    // counted, they would count as the frames' allocations.
    for (auto* list : {&wall, &cpu, &mainThread}) list->reserve(args.frames);
    draws.reserve(args.frames);
    allocations.reserve(args.frames);
    for (auto& pass : passes) pass.reserve(args.passes ? args.frames : 0);
    for (auto& pass : mainWall) pass.reserve(args.passes ? 0 : args.frames);
    for (auto& pass : mainWait) pass.reserve(args.passes ? 0 : args.frames);
    // What each frame over a refresh did besides drawing, so every stutter has a name.
    enum Cause { kSceneLoad, kStoreWrite, kWholeShadowMap, kDrawingAlone, kCauseCount };
    constexpr const char* kCauseNames[kCauseCount] = {"a scene load", "a store write",
                                                      "the whole shadow map drawn again",
                                                      "none of these: the drawing itself"};
    size_t lateBy[kCauseCount] = {};
    // What each frame that allocated did besides drawing, with the allocations it made, so every
    // allocation has a name.
    enum AllocCause { kAllocSceneLoad, kAllocStoreWrite, kAllocObjects, kAllocOther, kAllocCount };
    constexpr const char* kAllocNames[kAllocCount] = {
        "a scene load", "a store write (the saved run at a landing)",
        "objects made or removed (a block, a label, a pickup)", "none of these"};
    uint64_t allocFrames[kAllocCount] = {}, allocBy[kAllocCount] = {};
    // Objects made or removed: the count changed, or components came or went (as many made as
    // removed leave the count as it was).
    auto objectCount = [&engine] {
      return engine.activeScene().objects().size() + engine.persistentScene().objects().size();
    };
    double firstFrame = 0.0;
    const auto runStart = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < args.frames; ++i) {
      const uint64_t allocBefore = gAllocations.load();
      const uint64_t scenesBefore = engine.scenesBuilt();
      const uint64_t writesBefore = engine.prefs().changes();
      const size_t objectsBefore = objectCount();
      const uint64_t comingsBefore = engine.componentComings();
      const double cpuBefore = ProcessCpu();
      const auto start = std::chrono::steady_clock::now();
      if (args.traceAlloc && i >= kWarmUp)
        std::fprintf(stderr, "-- frame %llu\n", static_cast<unsigned long long>(i));
      gTrace = args.traceAlloc && i >= kWarmUp;
      engine.Tick(kFrameTime);
      const double swapCpu = ThreadCpu();
      const auto swapStart = std::chrono::steady_clock::now();
      window.SwapBuffers();
      glFinish();
      gTrace = false;
      const auto end = std::chrono::steady_clock::now();
      const double swapWall = std::chrono::duration<double>(end - swapStart).count();
      const double cpuAfter = ProcessCpu();
      if (i == 0) firstFrame = SecondsSinceProcessStart();
      if (i < kWarmUp) continue;
      wall.push_back(std::chrono::duration<float>(end - start).count());
      if (wall.back() > kFrameTime) {
        const bool load = engine.scenesBuilt() != scenesBefore;
        const bool write = engine.prefs().changes() != writesBefore;
        const bool shadow = renderer.lastFrame().shadowShare >= 1.0;
        if (load) ++lateBy[kSceneLoad];
        if (write) ++lateBy[kStoreWrite];
        if (shadow) ++lateBy[kWholeShadowMap];
        if (!load && !write && !shadow) ++lateBy[kDrawingAlone];
      }
      cpu.push_back(static_cast<float>(cpuAfter - cpuBefore));
      mainThread.push_back(static_cast<float>(renderer.lastFrame().mainThreadSeconds));
      draws.push_back(renderer.lastFrame().drawCalls);
      shadowRedraws += static_cast<size_t>(renderer.lastFrame().shadowPasses);
      shadowShare += renderer.lastFrame().shadowShare;
      wholeShadowRedraws += renderer.lastFrame().shadowShare >= 1.0 ? 1 : 0;
      allocations.push_back(static_cast<uint32_t>(gAllocations.load() - allocBefore));
      if (allocations.back() > 0) {
        const bool objects =
            objectCount() != objectsBefore || engine.componentComings() != comingsBefore;
        const AllocCause cause = engine.scenesBuilt() != scenesBefore       ? kAllocSceneLoad
                                 : engine.prefs().changes() != writesBefore ? kAllocStoreWrite
                                 : objects                                  ? kAllocObjects
                                                                            : kAllocOther;
        ++allocFrames[cause];
        allocBy[cause] += allocations.back();
        if (args.traceAlloc) std::fprintf(stderr, "-- that frame: %s\n", kAllocNames[cause]);
      }
      const engine::RenderStats& stats = renderer.lastFrame();
      for (int p = 0; p < engine::RenderStats::kPassCount && args.passes; ++p) {
        passes[p].push_back(static_cast<float>(stats.passSeconds[p]));
      }
      for (int p = 0; p < engine::RenderStats::kPassCount && !args.passes; ++p) {
        mainWall[p].push_back(static_cast<float>(stats.passMainSeconds[p]));
        mainWait[p].push_back(static_cast<float>(stats.passWaitSeconds[p]));
      }
      if (!args.passes) {
        mainWall[kSwap].push_back(static_cast<float>(swapWall));
        mainWait[kSwap].push_back(
            static_cast<float>(std::max(0.0, swapWall - (ThreadCpu() - swapCpu))));
      }
    }
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    if (!args.png.empty()) engine::WritePng(args.png, renderer.ReadPixels());
    engine.set_drawer(nullptr);

    double cpuSum = 0.0;
    for (double c : cpu) cpuSum += c;
    uint64_t allocSum = 0, framesWithAlloc = 0;
    for (uint64_t a : allocations) {
      allocSum += a;
      framesWithAlloc += a > 0 ? 1 : 0;
    }
    const size_t measured = wall.size();
    std::printf("%s %dx%d, %zu frames measured after %llu of warm-up\n",
                args.offscreen ? "off screen" : "windowed", window.drawableSize().x,
                window.drawableSize().y, measured, static_cast<unsigned long long>(kWarmUp));
    std::printf("time to first frame: %.0f ms\n", firstFrame * 1000.0);
    std::printf("wall per frame, GPU finished: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                Percentile(wall, 0.5) * 1e3, Percentile(wall, 0.99) * 1e3,
                *std::max_element(wall.begin(), wall.end()) * 1e3);
    // A frame that takes longer than a 60 Hz refresh misses its swap: the player sees a stutter.
    const long late =
        std::count_if(wall.begin(), wall.end(), [](double w) { return w > kFrameTime; });
    std::printf("frames over %.1f ms: %ld of %zu\n", kFrameTime * 1e3, late, wall.size());
    if (late > 0) {
      std::printf("  of which, with (a frame may have several):\n");
      for (int c = 0; c < kCauseCount; ++c)
        std::printf("    %-36s %zu\n", kCauseNames[c], lateBy[c]);
    }
    std::printf("frames per second, unpaced: %.1f\n", static_cast<double>(args.frames) / total);
    std::printf("process CPU per frame, all threads: median %.1f ms, mean %.1f ms\n",
                Percentile(cpu, 0.5) * 1e3, cpuSum / static_cast<double>(measured) * 1e3);
    std::printf("main thread in the renderer per frame: median %.3f ms\n",
                Percentile(mainThread, 0.5) * 1e3);
    std::printf("draw calls per frame: median %d, max %d\n", Percentile(draws, 0.5),
                *std::max_element(draws.begin(), draws.end()));
    // Redrawn only when a caster moved by more than a texel, and then only around it unless the
    // light's view changed.
    std::printf(
        "shadow map drawn again in %zu of %zu frames (whole in %zu), %.1f %% of its texels a "
        "frame\n",
        shadowRedraws, measured, wholeShadowRedraws,
        shadowShare / static_cast<double>(measured) * 100.0);
    std::printf("heap allocations per frame: median %llu, mean %.1f, frames with any %llu\n",
                static_cast<unsigned long long>(Percentile(allocations, 0.5)),
                static_cast<double>(allocSum) / static_cast<double>(measured),
                static_cast<unsigned long long>(framesWithAlloc));
    if (framesWithAlloc > 0) {
      std::printf("  frames that allocate, by what else they did (the first that applies):\n");
      for (int c = 0; c < kAllocCount; ++c) {
        std::printf("    %-52s %5llu frames, %7llu allocations\n", kAllocNames[c],
                    static_cast<unsigned long long>(allocFrames[c]),
                    static_cast<unsigned long long>(allocBy[c]));
      }
    }
    size_t ownBytes = draws.capacity() * sizeof(int) + allocations.capacity() * sizeof(uint32_t);
    for (const auto* list : {&wall, &cpu, &mainThread})
      ownBytes += list->capacity() * sizeof(float);
    for (const auto& list : passes) ownBytes += list.capacity() * sizeof(float);
    for (const auto& list : mainWall) ownBytes += list.capacity() * sizeof(float);
    for (const auto& list : mainWait) ownBytes += list.capacity() * sizeof(float);
    std::printf("peak resident memory: %.1f MiB (the bench's own per-frame figures: %.1f MiB)\n",
                PeakResidentMiB(), static_cast<double>(ownBytes) / (1024.0 * 1024.0));
    if (!args.passes) {
      // Where the frame's wall time goes: the main thread bins the draws, and waits where a pass
      // needs what the driver's threads have not shaded yet.
      std::printf("main thread per pass, wall (of which waiting for the driver), medians:\n");
      for (int p = 0; p <= kSwap; ++p) {
        std::printf("  %-15s %6.2f ms (%.2f ms)\n",
                    p == kSwap ? "swap and finish" : engine::kPassNames[p],
                    Percentile(mainWall[p], 0.5) * 1e3, Percentile(mainWait[p], 0.5) * 1e3);
      }
    }
    if (args.passes) {
      std::printf("process CPU per pass, GPU finished after each (median, mean):\n");
      for (int p = 0; p < engine::RenderStats::kPassCount; ++p) {
        double sum = 0.0;
        for (const float s : passes[p]) sum += s;
        std::printf("  %-15s %6.2f ms %6.2f ms\n", engine::kPassNames[p],
                    Percentile(passes[p], 0.5) * 1e3, sum / static_cast<double>(measured) * 1e3);
      }
    }
    if (args.assertNoAlloc && Percentile(allocations, 0.5) > 0) {
      std::printf("FAIL: steady play allocates on the heap\n");
      status = 1;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr,
                 "usage: %s [--offscreen] [--size WxH] [--frames N>120] [--seed S] [--png F] "
                 "[--assert-no-alloc] [--trace-alloc] [--passes]\n",
                 argv[0]);
    return 2;
  }
  try {
    return Run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "frame bench: %s\n", e.what());
    return 2;
  }
}

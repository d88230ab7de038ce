#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// What drawing one frame cost on our side.
struct RenderStats {
  int drawCalls = 0;
  int shadowPasses = 0;   // 1 when the shadow map was drawn again this frame
  bool skyDrawn = false;  // false when a flat shape filled the whole view
  // Once, early: the sky drawn behind a ground that hides it, so that the driver has made its
  // program ready long before a frame shows the sky.
  bool skyReadied = false;
  // The share of the shadow map's texels drawn again (1 for the whole map).
  double shadowShare = 0.0;
  // Whether anything drawn differs from the frame before: a still picture need not be drawn
  // again until something moves.
  bool pictureChanged = true;
  // Whether the frame was drawn at all: a renderer that draws only changes leaves an unchanged
  // picture where it stands (and the caller need not show it again).
  bool drawn = true;
  // Seconds the main thread spent in our drawing code, from the start of the frame up to the
  // swap or read-back. Not what the frame costs: the driver's threads finish the work later.
  double mainThreadSeconds = 0.0;
  // With pass timing on (a benchmark's tool: it waits for the GPU after every pass), the CPU
  // seconds of the whole process, driver threads included, that each pass took.
  enum Pass { kShadowPass, kWorldPass, kParticlePass, kSmoothingPass, kInterfacePass, kPassCount };
  double passSeconds[kPassCount] = {};
  // Always: the main thread's wall seconds in each pass, and the part of them it spent not
  // running, waiting for the driver's threads to finish earlier work the pass depends on (a
  // texture drawn into, then sampled or copied). llvmpipe bins a framebuffer's draws on the
  // main thread and shades them only once the next pass needs them, so these waits are where
  // its shading lies on the frame's path.
  double passMainSeconds[kPassCount] = {};
  double passWaitSeconds[kPassCount] = {};
};

inline constexpr const char* kPassNames[RenderStats::kPassCount] = {
    "shadow map", "world", "particles", "edge smoothing", "interface"};

// FNV-1a over raw bytes, chained through `seed`: tells one frame's contents from another's.
inline uint64_t HashBytes(const void* data, size_t bytes, uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

}  // namespace engine

#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/render/GlHandle.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Camera;
class EdgeSmoothing;
class Light;
class MeshRenderer;
class ParticleSystem;
class ParticleRenderer;
class UiRenderer;
class WorldRenderer;

// Draws the live scenes each frame: the 3D world, then its particles, then the UI on top.
// Everything is worked out on the CPU first; then the shadow map is drawn (only when a caster
// or the light moved), the world and its particles straight onto the screen, their edges
// smoothed, and the UI over them.
// Needs a current OpenGL ES 3.0 context for its whole life. Construction throws
// std::runtime_error when a shader does not build or a font is missing.
class Renderer : public FrameDrawer {
 public:
  Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer() override;

  // Pixels of the framebuffer the frame goes to (the window's drawable size).
  void set_viewportSize(glm::ivec2 size) { viewport_ = size; }
  glm::ivec2 viewportSize() const { return viewport_; }

  // The share of the viewport's pixels (per side, 0..1) that the 3D world and its particles are
  // drawn at; the picture is stretched onto the whole viewport, and the UI is drawn over it at
  // full size. 1 (the default) draws the world at full size, straight to the screen.
  void set_worldScale(float scale);
  float worldScale() const { return worldScale_; }
  // The pixels the world is drawn at this frame.
  glm::ivec2 worldSize() const;

  void DrawFrame(Engine& engine) override;
  // The cost of the last frame drawn.
  const RenderStats& lastFrame() const { return stats_; }
  // Draws nothing when the picture would be the one drawn last (RenderStats::drawn), for a
  // window that keeps showing its last picture; off by default, as pictures read back or
  // saved need every frame drawn.
  void set_drawOnlyChanges(bool on) { drawOnlyChanges_ = on; }
  // The next frame is drawn whatever it shows (the window lost its picture).
  void Invalidate() { lastPicture_ = 0; }
  // Smooths only the pixels near the world's edges where the screen allows it (the default);
  // off, the whole picture is searched for edges. Answers whether marks are in use.
  bool set_edgeMarks(bool on);
  // Shades the world's pixels without the shadow map's taps where no caster's shadow can reach
  // them (the default); off, every pixel pays for them.
  void set_shadowZones(bool on);
  // Waits for the GPU after each pass to tell what each costs (RenderStats::passSeconds).
  // Slows the frame down: for benchmarks only.
  void set_passTiming(bool on) { passTiming_ = on; }

  // The last frame drawn, read back from the framebuffer, rows from the top.
  RgbaImage ReadPixels() const;

 private:
  // What the live scenes hold for drawing this frame; cameras and lights: the first active
  // one. Kept from frame to frame, so its lists keep their room.
  struct FrameContents {
    const Camera* camera = nullptr;
    const Light* light = nullptr;
    std::vector<const MeshRenderer*> meshes;
    std::vector<const ParticleSystem*> particles;
  };
  static void Collect(const Engine& engine, FrameContents& out);
  void ReadResolved(RgbaImage& image) const;
  void EndPass(RenderStats::Pass pass);

  // The world's smoothed picture at a size below the viewport's (or on a screen without a
  // depth buffer), stretched onto the screen.
  struct ScaledPicture {
    glm::ivec2 size{0};
    GlRenderbuffer color;
    GlRenderbuffer stencil;  // the world's depth, the shadow zones and the edge marks
    GlFramebuffer framebuffer;
    void Resize(glm::ivec2 size);
  };

  glm::ivec2 viewport_{540, 960};
  float worldScale_ = 1.0f;
  ScaledPicture scaled_;
  bool screenHasDepth_ = false;
  RenderStats stats_;
  FrameContents contents_;
  // Engine::scenesBuilt() when the shapes of the templates were last taken in.
  uint64_t shapesLearntFor_ = 0;
  uint64_t lastPicture_ = 0;
  uint64_t framesDrawn_ = 0;
  bool passTiming_ = false;
  bool drawOnlyChanges_ = false;
  double passStart_ = 0.0;
  // The main thread's clocks where the pass now running began.
  struct ThreadClocks {
    double wall = 0.0;
    double cpu = 0.0;
    static ThreadClocks Now();
  };
  ThreadClocks passBegan_;
  std::unique_ptr<WorldRenderer> world_;
  std::unique_ptr<ParticleRenderer> particles_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<EdgeSmoothing> smoothing_;
};

}  // namespace engine

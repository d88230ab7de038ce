#pragma once

#include <vector>

#include "engine/fx/ParticleMotion.h"
#include "engine/render/GlHandle.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ScreenRect.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

// Every playing particle effect of the frame as camera-facing quads, in one blended draw
// over the 3D world (tested against its depth, so blocks hide what is behind them).
class ParticleRenderer {
 public:
  ParticleRenderer();

  // Works the frame's particles out into quads and uploads them.
  void Prepare(const std::vector<const ParticleSystem*>& systems, const ViewSetup& view);
  // Draws what Prepare uploaded, into the bound framebuffer.
  void Draw(const ViewSetup& view, RenderStats& stats);
  // Widens `rect` by where the quads Prepare uploaded show on screen.
  void AddBounds(const ViewSetup& view, ScreenRect& rect) const;
  // Fingerprint of the quads the last Prepare uploaded.
  uint64_t Fingerprint(uint64_t seed) const;

 private:
  struct Vertex {
    glm::vec3 position;
    glm::vec2 corner;  // -1..1 across the quad
    glm::vec4 color;
    float round;
  };

  ShaderProgram program_;
  GLint viewProjection_ = -1;
  GlVertexArray vertexArray_;
  GlBuffer vertices_;
  GlBuffer indices_;
  size_t quadCapacity_ = 0;
  std::vector<Particle> particles_;
  std::vector<Vertex> upload_;
};

}  // namespace engine

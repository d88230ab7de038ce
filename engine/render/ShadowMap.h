#pragma once

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"

namespace engine {

// Depth seen from the light, sampled with hardware comparison for soft (PCF) shadow edges.
class ShadowMap {
 public:
  explicit ShadowMap(int resolution);

  // Binds the map as the render target and clears it; the caller restores its own target.
  void BeginPass() const;
  GLuint depthTexture() const { return depth_.get(); }
  int resolution() const { return resolution_; }

 private:
  int resolution_;
  GlTexture depth_;
  GlFramebuffer framebuffer_;
};

// Light-space projection * view covering a square of half-width `halfWidth` around `focus`,
// snapped to whole shadow texels so shadow edges stay still while the camera glides.
glm::mat4 LightViewProjection(glm::vec3 lightDirection, glm::vec3 focus, float halfWidth,
                              int resolution);

}  // namespace engine

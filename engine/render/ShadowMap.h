#pragma once

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"

namespace engine {

// Depth seen from the light, sampled with hardware comparison for soft (PCF) shadow edges.
class ShadowMap {
 public:
  explicit ShadowMap(int resolution);

  // Binds the map as the render target and clears `region` (x, y, width, height in texels),
  // leaving the scissor on it when it is not the whole map; the caller restores its own target
  // and turns the scissor off.
  void BeginPass(glm::ivec4 region) const;
  // The map on two texture units: compared against (for PCF) and as raw depth (to tell how
  // far below its caster a receiver lies).
  void Bind(GLuint compareUnit, GLuint depthUnit) const;
  // Takes the map's samplers off those units again: a sampler bound to a unit overrides the
  // filtering of whatever texture is bound there next, and a depth-compare one turns every
  // glyph of the atlas into a solid box under WebGL.
  static void Unbind(GLuint compareUnit, GLuint depthUnit);
  int resolution() const { return resolution_; }

 private:
  int resolution_;
  GlTexture depth_;
  GlFramebuffer framebuffer_;
  GlSampler compare_;
  GlSampler raw_;
};

struct LightView {
  glm::mat4 viewProjection{1.0f};
  float depthRange = 1.0f;  // world units from the near to the far plane
  glm::vec2 extent{1.0f};   // world units across the map, along its x and y
};

// Turns world directions into the light's view (looking along `lightDirection`), placed at
// the origin; its x and y are those of the shadow map.
glm::mat4 LightRotation(glm::vec3 lightDirection);

// The light's view of a square of half-width `halfWidth` around `focus`, snapped to whole
// shadow texels so shadow edges stay still while the camera glides.
LightView MakeLightView(glm::vec3 lightDirection, glm::vec3 focus, float halfWidth, int resolution);

// The same square, cut down to the part where shadows can fall: the casters' outline seen
// from the light (`castersMin`..`castersMax`, in LightRotation's x and y). Its size grows in
// steps of an eighth of the square, so the texel grid only changes when the course does.
// With no caster in the square, the whole square.
LightView FitLightView(glm::vec3 lightDirection, glm::vec3 focus, float halfWidth, int resolution,
                       glm::vec2 castersMin, glm::vec2 castersMax);

}  // namespace engine

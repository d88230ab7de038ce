#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// A directional light shining along its object's -z axis, with a soft shadow map.
class Light : public Behaviour<Light> {
 public:
  glm::vec3 color{1.0f, 0.97f, 0.92f};
  float intensity = 1.0f;
  glm::vec3 ambient{0.55f, 0.58f, 0.66f};
  float shadowStrength = 0.55f;
  float shadowDistance = 16.0f;  // half-width of the area around the camera that casts shadows
};

}  // namespace engine

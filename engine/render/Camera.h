#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// A perspective camera looking down its object's -z axis. It also holds the surroundings of
// what it sees: the sky and the haze that fades distant things into its lower colour.
class Camera : public Behaviour<Camera> {
 public:
  float fieldOfView = 40.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 200.0f;
  glm::vec4 skyTop{0.55f, 0.75f, 0.95f, 1.0f};
  glm::vec4 skyBottom{0.95f, 0.93f, 0.88f, 1.0f};
  // Distances from the camera over which things fade into skyBottom (start = untouched).
  float fogStart = 35.0f;
  float fogEnd = 110.0f;
};

}  // namespace engine

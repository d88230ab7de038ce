#pragma once

#include <glm/vec3.hpp>

namespace tessaro {

// How a pickup spins, read from the scene data under "ObjectRotate"; the spinner holds it as
// its base.
struct PickupSpinTuning {
  glm::vec3 rotationAngle{0.0f};  // degrees per second about local x, y, z
  float rotationSpeed = 0.0f;     // factor on rotationAngle; negative turns the other way
};

}  // namespace tessaro

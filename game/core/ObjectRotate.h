#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/GameObject.h"

namespace tessaro {

// Spins its object about its own axes, independent of the frame rate.
class ObjectRotate : public engine::Behaviour<ObjectRotate> {
 public:
  glm::vec3 rotationAngle{0.0f};  // degrees per second about local x, y, z
  float rotationSpeed = 1.0f;

 protected:
  void Update() override;
};

// Diagnostic probe: logs the name of whatever lies below its object, every frame.
class CheckRayCat : public engine::Behaviour<CheckRayCat> {
 protected:
  void Update() override;
};

}  // namespace tessaro

#pragma once

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// A perspective camera looking down its object's -z axis. It also holds the surroundings of
// what it sees: the sky and the haze that fades distant things into its lower colour.
class Camera : public Behaviour<Camera> {
 public:
  float fieldOfView = 40.0f;  // vertical, degrees
  // Width over height of the narrowest view `fieldOfView` is meant for (0: any). A narrower
  // view widens its vertical angle so that it sees as far to the sides as this shape would; a
  // wider one keeps fieldOfView. What is framed for a phone stays framed on a tall narrow
  // window and on a wide one.
  float fitAspect = 0.0f;

  // The vertical field of view, in degrees, for a view `aspect` wide per unit of height.
  float FieldOfViewFor(float aspect) const;
  float nearClip = 0.1f;
  float farClip = 200.0f;
  glm::vec4 skyTop{0.55f, 0.75f, 0.95f, 1.0f};
  glm::vec4 skyBottom{0.95f, 0.93f, 0.88f, 1.0f};
  // Distances from the camera over which things fade into skyBottom (start = untouched).
  float fogStart = 35.0f;
  float fogEnd = 110.0f;
};

inline float Camera::FieldOfViewFor(float aspect) const {
  if (fitAspect <= 0.0f || aspect <= 0.0f || aspect >= fitAspect) return fieldOfView;
  const float half = std::tan(glm::radians(fieldOfView) * 0.5f) * fitAspect / aspect;
  return std::min(glm::degrees(2.0f * std::atan(half)), 170.0f);
}

}  // namespace engine

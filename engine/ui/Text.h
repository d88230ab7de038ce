#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A text label drawn inside its object's rect. It takes pointer hits like any other element
// while raycastTarget is set, whether or not anything reacts to them.
class Text final : public Behaviour<Text> {
 public:
  std::string text;        // UTF-8
  float fontSize = 48.0f;  // canvas units
  glm::vec4 color{1.0f};
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bold = false;
  bool raycastTarget = true;
};

}  // namespace engine

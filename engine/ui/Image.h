#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// A picture filling its object's rect: a named sprite tinted by `color`, or a plain
// (optionally rounded) rectangle when the sprite name is empty.
class Image final : public Behaviour<Image> {
 public:
  std::string sprite;  // a sprite name the renderer knows; "" draws a plain rectangle
  glm::vec4 color{1.0f};
  float cornerRadius = 0.0f;  // canvas units; rounded panels and buttons
  // With `filled`, only the left fillAmount (0..1) of the rect is drawn: progress bars.
  bool filled = false;
  float fillAmount = 1.0f;
  bool raycastTarget = true;
};

}  // namespace engine

#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// Places the active child elements of its object in a row, left to right in child order,
// each keeping its own size. The UI system arranges every enabled group once per frame;
// a group that is then disabled leaves its children where it put them.
class HorizontalLayoutGroup final : public Behaviour<HorizontalLayoutGroup> {
 public:
  float spacing = 0.0f;     // canvas units between neighbours
  glm::vec4 padding{0.0f};  // left, right, top, bottom, inside the group's rect
  // True: the row is centred in the padded rect, children centred vertically.
  // False: the row starts at the left padding, children hang from the top padding.
  bool childAlignmentCenter = true;

  // Places the children now.
  void Arrange();
};

}  // namespace engine

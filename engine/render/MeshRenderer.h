#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// The shapes the renderer makes in code. Each is centred on the object's origin and one unit
// across (the character's base and head, the diamond and the coin included).
enum class MeshKind { Box, Cylinder, Sphere, Plane, PawnBase, PawnHead, Diamond, Coin };

// Draws one flat-shaded mesh with the object's world matrix.
class MeshRenderer : public Behaviour<MeshRenderer> {
 public:
  MeshKind mesh = MeshKind::Box;
  glm::vec4 color{1.0f};
  // Colour of upward-facing faces (block tops are a touch lighter); alpha 0 means `color`.
  glm::vec4 topColor{0.0f};
  bool castShadows = true;
  bool receiveShadows = true;
};

}  // namespace engine

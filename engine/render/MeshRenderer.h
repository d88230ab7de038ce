#pragma once

#include <glm/glm.hpp>

#include "engine/render/MeshBuilder.h"
#include "engine/scene/Component.h"

namespace engine {

// Draws one flat-shaded mesh with the object's world matrix; no mesh draws nothing.
class MeshRenderer : public Behaviour<MeshRenderer> {
 public:
  Mesh mesh = PrimitiveMesh(MeshKind::Box);
  glm::vec4 color{1.0f};
  // Colour of upward-facing faces (block tops are a touch lighter); alpha 0 means `color`.
  glm::vec4 topColor{0.0f};
  bool castShadows = true;
  bool receiveShadows = true;
};

}  // namespace engine

#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshRenderer.h"

namespace engine {

struct MeshVertex {
  glm::vec3 position;
  // The face's normal (shapes are flat-shaded), except on round walls, which are smooth.
  glm::vec3 normal;
};

// Triangles (three vertices each, counter-clockwise seen from outside) of a shape the renderer
// draws. Each is centred on the origin and one unit across in x and z.
std::vector<MeshVertex> BuildMesh(MeshKind kind);

}  // namespace engine

#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct MeshVertex {
  glm::vec3 position;
  // The face's normal (shapes are flat-shaded), except on round walls, which are smooth.
  glm::vec3 normal;
};

// Triangles (three vertices each, counter-clockwise seen from outside) of a shape made in
// code. Never changed once made, so every MeshRenderer that shows it shares one copy.
struct MeshShape {
  std::vector<MeshVertex> triangles;
  std::vector<glm::vec3> edges;  // VisibleEdges of the triangles, worked out once with the shape
};
using Mesh = std::shared_ptr<const MeshShape>;

// The shape of these triangles, with its edges.
Mesh MakeMesh(std::vector<MeshVertex> triangles);

// The engine's own shapes, each centred on the origin and one unit across in x and z.
enum class MeshKind { Box, Cylinder, Sphere, Plane };
std::vector<MeshVertex> BuildMesh(MeshKind kind);
// The shape of a kind, made once and shared.
const Mesh& PrimitiveMesh(MeshKind kind);

// A solid of revolution about y from (radius, height) points, from the bottom pole to the
// top. Faceted walls turn each band between two points into flat quads, so the facets show
// (a cut gem with few sides is a faceted solid); round walls are shaded smoothly around the
// axis (a block's or a coin's rim should not look fluted).
using LatheProfile = std::vector<glm::vec2>;
enum class LatheWalls { Faceted, Round };
std::vector<MeshVertex> BuildLathe(const LatheProfile& profile, int segments,
                                   LatheWalls walls = LatheWalls::Faceted);
// A sphere one unit across, as a lathe profile of `rings` bands from pole to pole.
LatheProfile SphereProfile(int rings);

// The edges of a shape that can show as an edge on screen: those of one face only, and those
// between faces that meet at an angle (creases, and the outline of a rounded shape, which runs
// along whichever edges turn away); the diagonals of flat faces are left out. As pairs of line
// ends.
std::vector<glm::vec3> VisibleEdges(const std::vector<MeshVertex>& triangles);

}  // namespace engine

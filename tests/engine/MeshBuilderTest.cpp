#include "engine/render/MeshBuilder.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/MeshChecks.h"

namespace engine::testing {
namespace {

struct ShapeCase {
  const char* name;
  std::function<std::vector<MeshVertex>()> build;
  bool solid;  // a closed solid; the plane is a single open face
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << c.name;
}

class MeshBuilderTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshBuilderTest, IsCentredUnitSizedAndLitFromOutside) {
  const std::vector<MeshVertex> mesh = GetParam().build();
  ExpectCentredAndOneUnitAcross(mesh);
  ExpectNormalsAgreeWithWinding(mesh);
  if (GetParam().solid) ExpectClosedAndWoundOutward(mesh);
}

const LatheProfile kGem{{0.0f, -0.5f}, {0.5f, 0.1f}, {0.3f, 0.5f}, {0.0f, 0.5f}};

INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBuilderTest,
    ::testing::Values(
        ShapeCase{"Box", [] { return BuildMesh(MeshKind::Box); }, true},
        ShapeCase{"Cylinder", [] { return BuildMesh(MeshKind::Cylinder); }, true},
        ShapeCase{"Sphere", [] { return BuildMesh(MeshKind::Sphere); }, true},
        ShapeCase{"Plane", [] { return BuildMesh(MeshKind::Plane); }, false},
        ShapeCase{"FacetedLathe", [] { return BuildLathe(kGem, 8); }, true},
        ShapeCase{"RoundLathe", [] { return BuildLathe(kGem, 32, LatheWalls::Round); }, true},
        ShapeCase{"CoarseSphereLathe", [] { return BuildLathe(SphereProfile(4), 8); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Faceted walls keep one normal per flat face; round walls turn the normal with the angle,
// so two corners of one wall face differ.
TEST(LatheTest, FacetedWallsAreFlatAndRoundWallsAreSmooth) {
  const LatheProfile wall{{0.0f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0.0f, 0.5f}};
  auto sideNormalsDiffer = [&](LatheWalls walls) {
    const std::vector<MeshVertex> mesh = BuildLathe(wall, 8, walls);
    for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
      if (std::abs(mesh[i].normal.y) > 0.5f) continue;  // the caps
      if (glm::distance(mesh[i].normal, mesh[i + 1].normal) > 1e-3f) return true;
    }
    return false;
  };
  EXPECT_FALSE(sideNormalsDiffer(LatheWalls::Faceted));
  EXPECT_TRUE(sideNormalsDiffer(LatheWalls::Round));
}

TEST(PrimitiveMeshTest, EachKindIsMadeOnceAndShared) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Plane}) {
    const Mesh& shared = PrimitiveMesh(kind);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.get(), PrimitiveMesh(kind).get());
    EXPECT_EQ(shared->triangles.size(), BuildMesh(kind).size());
  }
  EXPECT_NE(PrimitiveMesh(MeshKind::Box).get(), PrimitiveMesh(MeshKind::Sphere).get());
}

// The lines the edge smoothing marks: a box's twelve edges and a plane's outline, never the
// diagonals that split their faces; a faceted lathe adds an edge between every two facets.
TEST(VisibleEdgesTest, AreTheCreasesAndOutlinesOfAShape) {
  struct Case {
    const char* name;
    std::vector<MeshVertex> shape;
    size_t edges;
  };
  const LatheProfile can{{0.0f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0.0f, 0.5f}};
  const Case cases[] = {
      {"box", BuildMesh(MeshKind::Box), 12},
      {"plane", BuildMesh(MeshKind::Plane), 4},
      // Two rims of 8, 8 walls between facets; the caps' spokes between flat cap triangles
      // are diagonals of a flat face.
      {"faceted can", BuildLathe(can, 8), 24},
  };
  for (const Case& c : cases) {
    const std::vector<glm::vec3> lines = VisibleEdges(c.shape);
    EXPECT_EQ(lines.size(), c.edges * 2) << c.name;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
      EXPECT_GT(glm::distance(lines[i], lines[i + 1]), 1e-3f) << c.name << ": a line of no length";
    }
  }
  // The round walls of a smooth lathe can show an outline along any of their edges.
  EXPECT_GT(VisibleEdges(BuildLathe(can, 32, LatheWalls::Round)).size(), 32u * 2u * 2u);
}

}  // namespace
}  // namespace engine::testing

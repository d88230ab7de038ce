#pragma once

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/MeshBuilder.h"

namespace engine::testing {

// Game code places shapes by their unit size (a block's top at half its height, a head on a
// body), so every shape must be centred and exactly one unit across in x and z.
inline void ExpectCentredAndOneUnitAcross(const std::vector<MeshVertex>& mesh) {
  ASSERT_FALSE(mesh.empty());
  ASSERT_EQ(mesh.size() % 3, 0u);
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : mesh) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
  EXPECT_NEAR(hi.z - lo.z, 1.0f, 1e-4f);
  const glm::vec3 centre = (lo + hi) * 0.5f;
  EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
  EXPECT_LE(hi.y - lo.y, 1.0f + 1e-4f);
}

// Lighting needs unit normals on the side the triangle faces; a normal against its winding
// lights a face from behind.
inline void ExpectNormalsAgreeWithWinding(const std::vector<MeshVertex>& mesh) {
  for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
    const glm::vec3 a = mesh[i].position, b = mesh[i + 1].position, c = mesh[i + 2].position;
    const glm::vec3 face = glm::normalize(glm::cross(b - a, c - a));
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(glm::length(mesh[i + k].normal), 1.0f, 1e-4f);
      EXPECT_GT(glm::dot(mesh[i + k].normal, face), 0.0f) << "triangle " << i / 3;
    }
  }
}

// Every edge of a closed solid is shared by exactly two triangles, walked in opposite
// directions (a gap would let the sky show through a block), and the enclosed volume is
// positive, which with consistent edges means every face is wound to face outward.
inline void ExpectClosedAndWoundOutward(const std::vector<MeshVertex>& mesh) {
  using Key = std::tuple<int, int, int>;
  auto key = [](glm::vec3 p) {
    return Key{static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
               static_cast<int>(std::lround(p.z * 1e4f))};
  };
  std::map<std::pair<Key, Key>, int> edges;
  float volume = 0.0f;
  for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
    volume += glm::dot(mesh[i].position, glm::cross(mesh[i + 1].position, mesh[i + 2].position));
    for (size_t k = 0; k < 3; ++k) {
      ++edges[{key(mesh[i + k].position), key(mesh[i + (k + 1) % 3].position)}];
    }
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << "edge walked twice the same way";
    const auto back = edges.find({edge.second, edge.first});
    EXPECT_TRUE(back != edges.end() && back->second == 1) << "open edge";
  }
  EXPECT_GT(volume / 6.0f, 0.05f);
}

}  // namespace engine::testing

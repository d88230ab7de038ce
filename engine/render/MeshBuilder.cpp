/*
 * Makes shapes as plain triangle lists with a normal at each vertex, and finds the lines that can
 * show as their edges. Box, Plane and BuildLathe all go through AddTriangle, which settles the
 * winding and drops empty triangles. MakeMesh runs VisibleEdges over a finished list and freezes
 * both in a shared constant shape; PrimitiveMesh keeps one of these per kind.
 */
#include "engine/render/MeshBuilder.h"

#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

// Callers may give the corners in either order: `outward` need not be a unit vector, only point to
// the outer side, and the triangle is flipped to agree with it. Triangles without area are
// skipped, such as half of each lathe quad that touches the axis.
void AddTriangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                 glm::vec3 outward) {
  glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  if (len < 1e-9f) return;
  n /= len;
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, c);
    n = -n;
  }
  out.push_back({a, n});
  out.push_back({b, n});
  out.push_back({c, n});
}

}  // namespace

std::vector<MeshVertex> BuildLathe(const LatheProfile& profile, int segments, LatheWalls walls) {
  const bool roundWalls = walls == LatheWalls::Round;
  std::vector<MeshVertex> out;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  auto at = [&](glm::vec2 p, int s) {
    const float a = step * static_cast<float>(s);
    return glm::vec3(p.x * std::cos(a), p.y, p.x * std::sin(a));
  };
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    const glm::vec2 p0 = profile[i];
    const glm::vec2 p1 = profile[i + 1];
    const glm::vec2 d = p1 - p0;
    // For a cylinder's side, d = (0, 1) gives (1, 0), away from the axis; for its bottom, d =
    // (0.5, 0) gives (0, -0.5), downward. A profile listed from top to bottom would turn inside
    // out.
    const glm::vec2 out2(d.y, -d.x);  // outward in the profile plane when walking upward
    for (int s = 0; s < segments; ++s) {
      const float mid = step * (static_cast<float>(s) + 0.5f);
      const glm::vec3 outward(out2.x * std::cos(mid), out2.y, out2.x * std::sin(mid));
      const glm::vec3 a = at(p0, s), b = at(p0, s + 1), c = at(p1, s + 1), e = at(p1, s);
      const size_t first = out.size();
      AddTriangle(out, a, b, c, outward);
      AddTriangle(out, a, c, e, outward);
      if (!roundWalls) continue;
      // Runs from `first` to the end because AddTriangle may have dropped a triangle or swapped
      // corners; the angle is therefore taken from each position.
      for (size_t v = first; v < out.size(); ++v) {
        const glm::vec3 p = out[v].position;
        const float angle = std::atan2(p.z, p.x);
        const float r = std::hypot(p.x, p.z);
        // On the axis the direction around it is undefined: keep the face's own normal there.
        if (r < 1e-6f) continue;
        // Only the direction around the axis is smoothed. The slope stays the band's own, so the
        // rim between a side and a cap remains sharp.
        out[v].normal =
            glm::normalize(glm::vec3(out2.x * std::cos(angle), out2.y, out2.x * std::sin(angle)));
      }
    }
  }
  return out;
}

LatheProfile SphereProfile(int rings) {
  LatheProfile p;
  for (int i = 0; i <= rings; ++i) {
    const float a = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / rings;
    p.emplace_back(0.5f * std::cos(a), 0.5f * std::sin(a));
  }
  // The cosine of a rounded half pi is not exactly zero, so the poles are put on the axis by hand.
  p.front().x = 0.0f;
  p.back().x = 0.0f;
  return p;
}

namespace {

std::vector<MeshVertex> Box() {
  std::vector<MeshVertex> out;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = sign;
      glm::vec3 u(0.0f), v(0.0f);
      // The two axes that span the face, each half a unit long; `c` is the face's centre.
      u[(axis + 1) % 3] = 0.5f;
      v[(axis + 2) % 3] = 0.5f;
      const glm::vec3 c = 0.5f * n;
      AddTriangle(out, c - u - v, c + u - v, c + u + v, n);
      AddTriangle(out, c - u - v, c + u + v, c - u + v, n);
    }
  }
  return out;
}

std::vector<MeshVertex> Plane() {
  std::vector<MeshVertex> out;
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  AddTriangle(out, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, up);
  AddTriangle(out, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, up);
  return out;
}

}  // namespace

std::vector<MeshVertex> BuildMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return Box();
    case MeshKind::Cylinder:
      return BuildLathe({{0.0f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0.0f, 0.5f}}, 48,
                        LatheWalls::Round);
    case MeshKind::Sphere:
      return BuildLathe(SphereProfile(12), 20);
    case MeshKind::Plane:
      return Plane();
  }
  return {};
}

Mesh MakeMesh(std::vector<MeshVertex> triangles) {
  // Must come before the return, which moves the triangles away.
  std::vector<glm::vec3> edges = VisibleEdges(triangles);
  return std::make_shared<const MeshShape>(MeshShape{std::move(triangles), std::move(edges)});
}

const Mesh& PrimitiveMesh(MeshKind kind) {
  // Built on the first call. The order must match MeshKind, whose value is the index.
  static const std::array<Mesh, 4> kShapes{
      MakeMesh(BuildMesh(MeshKind::Box)), MakeMesh(BuildMesh(MeshKind::Cylinder)),
      MakeMesh(BuildMesh(MeshKind::Sphere)), MakeMesh(BuildMesh(MeshKind::Plane))};
  return kShapes[static_cast<size_t>(kind)];
}

std::vector<glm::vec3> VisibleEdges(const std::vector<MeshVertex>& triangles) {
  using Point = std::tuple<int, int, int>;
  const auto key = [](glm::vec3 p) {
    // Corners are matched on a grid of 1/10000 unit, since the last segment of a lathe ends at a
    // full turn, where sine and cosine differ slightly from those at angle 0.
    const glm::ivec3 q(glm::round(p * 1e4f));
    return Point{q.x, q.y, q.z};
  };
  struct Edge {
    glm::vec3 a, b, normal;
    int faces = 0;
    bool crease = false;
  };
  std::map<std::pair<Point, Point>, Edge> edges;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const glm::vec3 p[3] = {triangles[t].position, triangles[t + 1].position,
                            triangles[t + 2].position};
    const glm::vec3 cross = glm::cross(p[1] - p[0], p[2] - p[0]);
    const float length = glm::length(cross);
    if (length < 1e-12f) continue;
    const glm::vec3 normal = cross / length;
    for (int i = 0; i < 3; ++i) {
      Point ka = key(p[i]), kb = key(p[(i + 1) % 3]);
      // Neighbouring faces walk their shared edge in opposite directions; sorting the ends gives
      // both the same key.
      if (kb < ka) std::swap(ka, kb);
      Edge& e = edges[{ka, kb}];
      if (e.faces++ == 0) {
        e.a = p[i];
        e.b = p[(i + 1) % 3];
        e.normal = normal;
      } else if (glm::dot(e.normal, normal) < 0.999f) {
        e.crease = true;
      }
    }
  }
  std::vector<glm::vec3> lines;
  for (const auto& [k, e] : edges) {
    // The plane has five edges; its diagonal joins two faces with equal normals and is dropped,
    // which leaves four lines, eight points.
    if (e.faces > 1 && !e.crease) continue;
    lines.push_back(e.a);
    lines.push_back(e.b);
  }
  return lines;
}

}  // namespace engine

/*
 * Describes a sprite as a list of simple parts and answers shade and coverage at a point. The
 * builder methods pack their numbers into ShapePart::values in an order that depends on the kind;
 * RawDistance and its helpers read them back by index, so both sides must change together. At runs
 * through the parts in the order they were added, keeps those whose PartDistance is negative,
 * meaning inside, and lets each change the result so far. Reordering the calls can therefore
 * change the picture.
 */
#include "engine/ui/SpriteShape.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;

glm::vec2 Point(const ShapePart& part, int index) {
  return {part.values[2 * index], part.values[2 * index + 1]};
}

float BoxDistance(glm::vec2 p, glm::vec2 half) {
  // With half (2, 1), the point (5, 5) gives q = (3, 4) and distance 5. At the centre q is (-2,
  // -1), and the larger one, -1, is the distance to the nearest side.
  const glm::vec2 q = glm::abs(p) - half;
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f);
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 pa = p - a, ba = b - a;
  // The clamp keeps the nearest point between the two ends, which gives the segment round caps.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h);
}

// Exact distance to a star of `tips` points: folded into one half tip, then the distance to
// the edge from the tip to the inner corner.
float StarDistance(glm::vec2 p, int tips, float radius, float innerRatio) {
  const float half = kPi / static_cast<float>(tips);
  const float angle = std::atan2(p.x, p.y);  // from +y, toward +x
  const float sector = 2.0f * half;
  // fmod keeps the sign of its argument, so a sector is added and the remainder taken again. With
  // 5 tips (sector 72 degrees), an angle of -100 becomes -64, then 8, then -28: the offset from
  // the tip at -72.
  const float folded = std::fmod(std::fmod(angle + half, sector) + sector, sector) - half;
  const float length = glm::length(p);
  const glm::vec2 q(length * std::sin(std::abs(folded)), length * std::cos(folded));
  const glm::vec2 tip(0.0f, radius);
  const glm::vec2 inner = innerRatio * radius * glm::vec2(std::sin(half), std::cos(half));
  const glm::vec2 edge = inner - tip, fromTip = q - tip;
  const float h = std::clamp(glm::dot(fromTip, edge) / glm::dot(edge, edge), 0.0f, 1.0f);
  // The sign of this cross product tells the side of the edge; the star's centre comes out
  // negative, thus inside.
  const float side = fromTip.y * edge.x - fromTip.x * edge.y;
  return glm::length(fromTip - edge * h) * (side < 0.0f ? -1.0f : 1.0f);
}

// Corners counter-clockwise: the largest distance outside any edge's line, negative inside.
float PolygonDistance(const ShapePart& part, glm::vec2 p) {
  float d = -1e9f;
  for (int i = 0; i < part.count; ++i) {
    const glm::vec2 a = Point(part, i), b = Point(part, (i + 1) % part.count);
    // The edge direction turned clockwise, which points outward only for counter-clockwise
    // corners: an edge along +x gets the normal (0, -1).
    const glm::vec2 normal = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));
    // The maximum keeps only what lies behind every edge line, so the outline is taken as convex.
    d = std::max(d, glm::dot(p - a, normal));
  }
  return d;
}

float ArcDistance(const ShapePart& part, glm::vec2 p) {
  const glm::vec2 q = p - Point(part, 0);
  const float band = std::abs(glm::length(q) - part.values[2]) - part.values[3];
  float off = std::atan2(q.y, q.x) - part.values[4];
  // Wraps the difference into -pi to pi so that an arc can cross the seam of atan2: direction 170
  // degrees and a point at -170 give 20, not -340.
  off = std::fmod(std::fmod(off + kPi, 2.0f * kPi) + 2.0f * kPi, 2.0f * kPi) - kPi;
  // The angle beyond the arc's end times the distance from the centre is a length, comparable with
  // the band; the larger of the two means a point must satisfy both.
  return std::max(band, (std::abs(off) - part.values[5]) * glm::length(q));
}

float RawDistance(const ShapePart& part, glm::vec2 p) {
  const auto& v = part.values;
  switch (part.kind) {
    case ShapeKind::Disc:
      return glm::length(p - Point(part, 0)) - v[2];
    case ShapeKind::Ring:
      return std::abs(glm::length(p - Point(part, 0)) - v[2]) - v[3];
    case ShapeKind::Star:
      return StarDistance(p - Point(part, 0), part.count, v[2], v[3]);
    case ShapeKind::Polygon:
      return PolygonDistance(part, p);
    case ShapeKind::RoundBox: {
      const glm::vec2 half(v[2], v[3]);
      // The box shrinks by the radius and grows back by it, so corners turn round while the size
      // stays: half size 10 x 6 with radius 2 is an 8 x 4 box grown by 2.
      return BoxDistance(p - Point(part, 0), half - v[4]) - v[4];
    }
    case ShapeKind::Segment:
      return SegmentDistance(p, Point(part, 0), Point(part, 1)) - v[4];
    case ShapeKind::Arc:
      return ArcDistance(part, p);
  }
  return 1e9f;
}

ShapePart MakePart(ShapeKind kind, ShapeStyle style, std::initializer_list<float> values,
                   int count = 0, float rounding = 0.0f) {
  ShapePart part{.kind = kind, .style = style, .count = count, .rounding = rounding};
  // The copy checks no bounds, so the list must not be longer than part.values.
  std::copy(values.begin(), values.end(), part.values.begin());
  return part;
}

}  // namespace

float PartDistance(const ShapePart& part, glm::vec2 point) {
  const float d = RawDistance(part, point) - part.rounding;
  const float band = part.style.outline * 0.5f;
  // Turns the solid into a border lying inside its edge: for an outline of 4, d = 0 and d = -4
  // both give 0, and d = -2 gives -2.
  return band > 0.0f ? std::abs(d + band) - band : d;
}

SpriteShape& SpriteShape::Disc(glm::vec2 centre, float radius, ShapeStyle style) {
  parts_.push_back(MakePart(ShapeKind::Disc, style, {centre.x, centre.y, radius}));
  return *this;
}

SpriteShape& SpriteShape::Ring(glm::vec2 centre, float radius, float halfWidth, ShapeStyle style) {
  parts_.push_back(MakePart(ShapeKind::Ring, style, {centre.x, centre.y, radius, halfWidth}));
  return *this;
}

SpriteShape& SpriteShape::Star(glm::vec2 centre, int tips, float radius, float innerRatio,
                               float rounding, ShapeStyle style) {
  // Zero tips would divide by zero in StarDistance, and a single one has its inner corner straight
  // behind the tip, with no width between. Such a star adds no part.
  if (tips < 2) return *this;
  parts_.push_back(
      MakePart(ShapeKind::Star, style, {centre.x, centre.y, radius, innerRatio}, tips, rounding));
  return *this;
}

SpriteShape& SpriteShape::Polygon(std::initializer_list<glm::vec2> corners, float rounding,
                                  ShapeStyle style) {
  return Polygon(std::vector<glm::vec2>(corners), rounding, style);
}

SpriteShape& SpriteShape::Polygon(const std::vector<glm::vec2>& corners, float rounding,
                                  ShapeStyle style) {
  const int count = static_cast<int>(corners.size());
  // Fewer than three corners enclose no area and more than kMaxCorners have no room; either way
  // the shape stays as it was and the chain goes on.
  if (count < 3 || count > ShapePart::kMaxCorners) return *this;
  float twiceArea = 0.0f;
  for (int i = 0; i < count; ++i) {
    const glm::vec2 a = corners[i], b = corners[(i + 1) % count];
    // Shoelace sum, positive for counter-clockwise corners: (0, 0), (1, 0), (0, 1) gives 1. A
    // negative sum makes the loop below store them in reverse.
    twiceArea += a.x * b.y - b.x * a.y;
  }
  ShapePart part{.kind = ShapeKind::Polygon, .style = style, .count = count, .rounding = rounding};
  // The distance takes the corners counter-clockwise.
  for (int i = 0; i < count; ++i) {
    const glm::vec2 c = twiceArea >= 0.0f ? corners[i] : corners[count - 1 - i];
    part.values[2 * i] = c.x;
    part.values[2 * i + 1] = c.y;
  }
  parts_.push_back(part);
  return *this;
}

SpriteShape& SpriteShape::RoundBox(glm::vec2 centre, glm::vec2 halfSize, float radius,
                                   ShapeStyle style) {
  parts_.push_back(
      MakePart(ShapeKind::RoundBox, style, {centre.x, centre.y, halfSize.x, halfSize.y, radius}));
  return *this;
}

SpriteShape& SpriteShape::Segment(glm::vec2 from, glm::vec2 to, float halfWidth, ShapeStyle style) {
  parts_.push_back(MakePart(ShapeKind::Segment, style, {from.x, from.y, to.x, to.y, halfWidth}));
  return *this;
}

SpriteShape& SpriteShape::Arc(glm::vec2 centre, float radius, float halfWidth, float direction,
                              float halfAngle, ShapeStyle style) {
  parts_.push_back(MakePart(ShapeKind::Arc, style,
                            {centre.x, centre.y, radius, halfWidth, direction, halfAngle}));
  return *this;
}

SpriteShape::Sample SpriteShape::At(glm::vec2 point) const {
  Sample s;
  for (const ShapePart& part : parts_) {
    // A point exactly on the edge counts as outside.
    if (PartDistance(part, point) >= 0.0f) continue;
    switch (part.style.mode) {
      case ShapeMode::Fill:
        s.shade = part.style.shade;
        // Coverage takes the larger value and does not add up: two fills of opacity 0.5 stay at
        // 0.5, while the later one's shade replaces the earlier outright.
        s.coverage = std::max(s.coverage, part.style.opacity);
        break;
      case ShapeMode::Paint:
        // Paint blends the shade only; coverage is untouched, so it does not extend the shape.
        s.shade += (part.style.shade - s.shade) * part.style.opacity;
        break;
      case ShapeMode::Cut:
        // Clears what earlier parts covered; a later Fill can cover the point again.
        s.coverage = 0.0f;
        break;
    }
  }
  return s;
}

}  // namespace engine

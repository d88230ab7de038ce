#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

namespace engine {

// The rectangle on screen that a set of points in clip space covers, for keeping a draw to
// where it can change pixels (glScissor). A point behind the eye has no place on screen, so
// the rectangle is then the whole screen.
struct ScreenRect {
  glm::vec2 lo{std::numeric_limits<float>::infinity()};
  glm::vec2 hi{-std::numeric_limits<float>::infinity()};
  bool whole = false;

  void Add(const glm::vec4& clip) {
    if (!(clip.w > 1e-6f)) {
      whole = true;
      return;
    }
    const glm::vec2 p = glm::vec2(clip) / clip.w;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }

  // A line between two points in clip space: only the part of it inside the view counts, so
  // a long line that passes behind the eye does not widen the rectangle to the whole screen.
  void AddSegment(const glm::vec4& a, const glm::vec4& b) {
    float from = 0.0f, to = 1.0f;
    const glm::vec4 d = b - a;
    // Inside the view, each of x, y and z lies between -w and w.
    for (int axis = 0; axis < 3; ++axis) {
      for (const float side : {1.0f, -1.0f}) {
        const float start = a.w + side * a[axis];
        const float change = d.w + side * d[axis];
        if (change == 0.0f) {
          if (start < 0.0f) return;
          continue;
        }
        const float t = -start / change;
        if (change > 0.0f) {
          from = std::max(from, t);
        } else {
          to = std::min(to, t);
        }
        if (from > to) return;
      }
    }
    Add(a + d * from);
    Add(a + d * to);
  }

  // In pixels of `viewport`, as x, y, width, height, `margin` pixels wider on every side and
  // kept inside the viewport; empty (no width) when no point was added.
  glm::ivec4 Pixels(glm::ivec2 viewport, int margin = 1) const {
    if (whole) return {0, 0, viewport.x, viewport.y};
    if (!(lo.x <= hi.x && lo.y <= hi.y)) return {0, 0, 0, 0};
    const glm::vec2 size(viewport);
    const glm::vec2 a = glm::clamp((lo * 0.5f + 0.5f) * size, glm::vec2(-1.0f), size + 1.0f);
    const glm::vec2 b = glm::clamp((hi * 0.5f + 0.5f) * size, glm::vec2(-1.0f), size + 1.0f);
    const glm::ivec2 from = glm::max(glm::ivec2(glm::floor(a)) - margin, glm::ivec2(0));
    const glm::ivec2 to = glm::min(glm::ivec2(glm::ceil(b)) + margin, viewport);
    if (from.x >= to.x || from.y >= to.y) return {0, 0, 0, 0};
    return {from.x, from.y, to.x - from.x, to.y - from.y};
  }
};

}  // namespace engine

#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Canvas;
class GameObject;

// The rectangle an object offers its children, in its own local units, around its pivot
// point (the origin of its Transform): from -pivot * size to (1 - pivot) * size.
struct LocalRect {
  glm::vec2 size{0.0f};
  glm::vec2 pivot{0.5f};
  glm::vec2 min() const { return -pivot * size; }
  glm::vec2 max() const { return (1.0f - pivot) * size; }
};

// The rectangle of a UI element. Its Transform's local position is the source of truth: it
// is the element's pivot point relative to the parent's pivot point, in the parent's local
// units, so moving the Transform (a tween, say) moves the element. The anchored position is
// read from it against the parent's rect as it is at that moment; set anchors, pivot and the
// parent's size before the anchored position.
class RectTransform final : public Behaviour<RectTransform> {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 sizeDelta{100.0f};

  // Offset of the pivot from the anchor reference point: parentRectMin +
  // lerp(anchorMin, anchorMax, pivot) * parentSize.
  glm::vec2 anchoredPosition() const;
  void set_anchoredPosition(glm::vec2 position);

  // (anchorMax - anchorMin) * parentSize + sizeDelta, in the element's own local units.
  glm::vec2 rectSize() const;
  glm::vec2 SizeIn(glm::vec2 parentSize) const {
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
  }

  // Bounds in canvas units after every parent's position, rotation and scale.
  void GetWorldCorners(glm::vec2& min, glm::vec2& max) const;
  // Edges count as inside.
  bool ContainsWorldPoint(glm::vec2 canvasPos) const;

 private:
  glm::vec2 AnchorReference() const;
};

// The rect of an object from its components: a canvas has the canvas size and a centred
// pivot, a rect transform its size under a parent of `parentSize`, anything else is a point.
LocalRect MakeLocalRect(const Canvas* canvas, const RectTransform* rect, glm::vec2 parentSize);
// The same, reading the object's components and its parents' sizes.
LocalRect LocalRectOf(const GameObject& object);
// Axis-aligned bounds, in world units, of a local rect seen through a world matrix.
void WorldBounds(const glm::mat4& localToWorld, const LocalRect& rect, glm::vec2& min,
                 glm::vec2& max);

}  // namespace engine

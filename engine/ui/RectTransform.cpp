/*
 * Derives the rectangles of UI elements from their components and converts between anchored and
 * local positions. Nothing is cached: each query climbs the parents again through LocalRectOf, so
 * it reflects the anchors, sizes and canvas of that moment.
 */
#include "engine/ui/RectTransform.h"

#include <limits>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

LocalRect MakeLocalRect(const Canvas* canvas, const RectTransform* rect, glm::vec2 parentSize) {
  // A canvas takes precedence over a rect transform on the same object.
  if (canvas) return {canvas->size(), glm::vec2(0.5f)};
  if (rect) return {rect->SizeIn(parentSize), rect->pivot};
  return {};
}

LocalRect LocalRectOf(const GameObject& object) {
  const auto* canvas = object.GetComponent<Canvas>();
  const auto* rect = object.GetComponent<RectTransform>();
  const Transform* parent = object.transform().parent();
  if (canvas || !rect || !parent) return MakeLocalRect(canvas, rect, glm::vec2(0.0f));
  // The climb ends at a canvas, a root or an object without a rect. That last one has size zero,
  // so anchors below it have nothing to stretch over.
  return MakeLocalRect(nullptr, rect, LocalRectOf(parent->gameObject()).size);
}

void WorldBounds(const glm::mat4& localToWorld, const LocalRect& rect, glm::vec2& min,
                 glm::vec2& max) {
  const glm::vec2 lo = rect.min();
  const glm::vec2 hi = rect.max();
  const glm::vec2 corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  min = glm::vec2(std::numeric_limits<float>::max());
  max = glm::vec2(std::numeric_limits<float>::lowest());
  // All four corners are needed, since under rotation any of them can become an extreme.
  for (const glm::vec2& c : corners) {
    const glm::vec2 world(localToWorld * glm::vec4(c, 0.0f, 1.0f));
    min = glm::min(min, world);
    max = glm::max(max, world);
  }
}

glm::vec2 RectTransform::AnchorReference() const {
  const Transform* parent = transform().parent();
  const LocalRect p = parent ? LocalRectOf(parent->gameObject()) : LocalRect{};
  // In a parent 200 wide with a centred pivot, anchors 0 and 1 and an own pivot of 0.25 give -100
  // + 0.25 * 200 = -50.
  return p.min() + glm::mix(anchorMin, anchorMax, pivot) * p.size;
}

glm::vec2 RectTransform::anchoredPosition() const {
  return glm::vec2(transform().localPosition()) - AnchorReference();
}

void RectTransform::set_anchoredPosition(glm::vec2 position) {
  const glm::vec2 local = AnchorReference() + position;
  transform().set_localPosition({local, transform().localPosition().z});
}

glm::vec2 RectTransform::rectSize() const {
  return LocalRectOf(gameObject()).size;
}

void RectTransform::GetWorldCorners(glm::vec2& min, glm::vec2& max) const {
  WorldBounds(transform().localToWorldMatrix(), LocalRectOf(gameObject()), min, max);
}

bool RectTransform::ContainsWorldPoint(glm::vec2 canvasPos) const {
  glm::vec2 min, max;
  GetWorldCorners(min, max);
  return canvasPos.x >= min.x && canvasPos.x <= max.x && canvasPos.y >= min.y &&
         canvasPos.y <= max.y;
}

}  // namespace engine

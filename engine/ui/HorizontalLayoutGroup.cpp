/*
 * Measures the row of active children in one pass and places them in a second, writing local
 * positions around the group's own pivot. Both passes pick children through Placed and size them
 * against the same area, so the measured width matches what is placed.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <cstddef>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The children the row places: active ones with a rect.
RectTransform* Placed(const Transform& child) {
  const GameObject& object = child.gameObject();
  return object.activeSelf() ? object.GetComponent<RectTransform>() : nullptr;
}

}  // namespace

void HorizontalLayoutGroup::Arrange() {
  // Arranged every frame: the row is measured, then placed, without a list of its members.
  const LocalRect area = LocalRectOf(gameObject());
  float rowWidth = 0.0f;
  size_t count = 0;
  for (const Transform* child : transform().children()) {
    if (const RectTransform* rect = Placed(*child)) {
      rowWidth += rect->SizeIn(area.size).x;
      ++count;
    }
  }
  if (count == 0) return;
  // Gaps lie only between neighbours; the early return matters, as count - 1 would wrap around for
  // an empty row.
  rowWidth += spacing * static_cast<float>(count - 1);

  const float left = padding.x, right = padding.y, top = padding.z, bottom = padding.w;
  const glm::vec2 lo = area.min() + glm::vec2(left, bottom);
  const glm::vec2 hi = area.max() - glm::vec2(right, top);
  // Widths 100 and 50 with spacing 10 make a row of 160, which starts at -80 in a padded rect from
  // -150 to 150.
  float x = childAlignmentCenter ? (lo.x + hi.x - rowWidth) * 0.5f : lo.x;
  for (const Transform* child : transform().children()) {
    RectTransform* rect = Placed(*child);
    if (!rect) continue;
    const glm::vec2 size = rect->SizeIn(area.size);
    const float bottomEdge = childAlignmentCenter ? (lo.y + hi.y - size.y) * 0.5f : hi.y - size.y;
    const glm::vec2 pivotPoint = glm::vec2(x, bottomEdge) + rect->pivot * size;
    const float z = rect->transform().localPosition().z;
    if (glm::vec2(rect->transform().localPosition()) != pivotPoint) {
      rect->transform().set_localPosition({pivotPoint, z});
    }
    x += size.x + spacing;
  }
}

}  // namespace engine

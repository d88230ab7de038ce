#include "engine/ui/HorizontalLayoutGroup.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void HorizontalLayoutGroup::Arrange() {
  const LocalRect area = LocalRectOf(gameObject());
  std::vector<RectTransform*> row;
  float rowWidth = 0.0f;
  for (Transform* child : transform().children()) {
    auto* rect = child->gameObject().GetComponent<RectTransform>();
    if (!rect || !child->gameObject().activeSelf()) continue;
    rowWidth += rect->SizeIn(area.size).x;
    row.push_back(rect);
  }
  if (row.empty()) return;
  rowWidth += spacing * static_cast<float>(row.size() - 1);

  const float left = padding.x, right = padding.y, top = padding.z, bottom = padding.w;
  const glm::vec2 lo = area.min() + glm::vec2(left, bottom);
  const glm::vec2 hi = area.max() - glm::vec2(right, top);
  float x = childAlignmentCenter ? (lo.x + hi.x - rowWidth) * 0.5f : lo.x;
  for (RectTransform* rect : row) {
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

#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace engine {

glm::vec2 Canvas::SizeFor(glm::vec2 referenceResolution, glm::ivec2 screenSize) {
  const float width = referenceResolution.x;
  return {width, width * static_cast<float>(screenSize.y) / static_cast<float>(screenSize.x)};
}

glm::vec2 Canvas::size() const {
  return SizeFor(referenceResolution, engine().ui().screenSize());
}

bool Canvas::isRoot() const {
  return transform().parent() == nullptr;
}

void Canvas::PlaceRoot() {
  if (!isRoot()) return;
  const glm::vec3 centre(size() * 0.5f, 0.0f);
  if (transform().localPosition() != centre) transform().set_localPosition(centre);
}

}  // namespace engine

#include "engine/ui/Canvas.h"

#include "engine/scene/SceneHost.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

glm::vec2 Canvas::SizeFor(glm::vec2 referenceResolution, glm::ivec2 screenSize) {
  const float width = referenceResolution.x;
  return {width, width * static_cast<float>(screenSize.y) / static_cast<float>(screenSize.x)};
}

glm::vec2 Canvas::size() const {
  const auto* ui = host().service<UiSystem>();
  return SizeFor(referenceResolution, ui ? ui->screenSize() : UiSystem::kDefaultScreenSize);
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

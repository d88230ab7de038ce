/*
 * Works out the canvas area in its own units from the window size, and puts a root canvas's object
 * at the middle of that area.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/scene/SceneHost.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

glm::vec2 Canvas::SizeFor(glm::vec2 referenceResolution, glm::ivec2 screenSize) {
  const glm::vec2 screen = glm::max(glm::vec2(screenSize), glm::vec2(1.0f));
  const glm::vec2 smallest(referenceResolution.x, referenceResolution.y * 0.75f);
  const glm::vec2 fits = screen / glm::max(smallest, glm::vec2(1.0f));
  // A 270 x 960 window under the default reference fits at 0.25 and 0.67, so the scale drops to
  // 0.25 and the canvas is 1080 x 3840.
  const float pointsPerUnit = std::min({kPointsPerUnit, fits.x, fits.y});
  return screen / pointsPerUnit;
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

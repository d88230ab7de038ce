/*
 * Turns scripted presses, releases, taps and back events into queued input, where held_ and
 * position_ track what was queued last rather than what the current frame shows.
 */
#include "engine/core/ScriptedPointer.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void ScriptedPointer::Press(glm::vec2 pos) {
  if (held_) {
    engine_->input().QueuePointerMove(pos);
  } else {
    engine_->input().QueuePointerDown(pos);
  }
  held_ = true;
  position_ = pos;
}

void ScriptedPointer::Release() {
  if (!held_) return;
  engine_->input().QueuePointerUp(position_);
  held_ = false;
}

void ScriptedPointer::Tap(GameObject& uiObject) {
  const auto* rect = uiObject.GetComponent<RectTransform>();
  if (!rect) {
    throw std::invalid_argument("cannot tap \"" + uiObject.name() + "\": it has no RectTransform");
  }
  glm::vec2 min, max;
  rect->GetWorldCorners(min, max);
  // This comes before position_ changes, so the up is queued where the pointer was held. Without
  // it the tap's down would reach a held button, and Input drops such a down.
  Release();
  position_ = (min + max) * 0.5f;
  engine_->input().QueuePointerDown(position_);
  engine_->input().QueuePointerUp(position_);
}

void ScriptedPointer::Back() {
  engine_->input().QueueBack();
}

std::optional<glm::vec2> ScriptedPointer::FindFreePoint() const {
  return engine_->ui().FindFreePoint();
}

}  // namespace engine

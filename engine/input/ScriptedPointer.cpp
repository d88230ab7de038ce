/*
 * Drives the input queue like a finger and searches the canvas for a point clear of the UI. Press,
 * Release and Tap share held_ and position_, which follow the queued events and not the frame's
 * state. FindFreePoint touches neither and only reads the UI's current hit targets.
 */
#include "engine/input/ScriptedPointer.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// Candidate points of FindFreePoint: the centres of a grid this fine over the canvas.
constexpr int kGridColumns = 18;
constexpr int kGridRows = 32;
}  // namespace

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
  // Lifts at the old position before position_ is overwritten. It also leaves held_ false, so a
  // Release after the tap queues no second up.
  Release();
  position_ = (min + max) * 0.5f;
  engine_->input().QueuePointerDown(position_);
  engine_->input().QueuePointerUp(position_);
}

std::optional<glm::vec2> ScriptedPointer::FindFreePoint() const {
  const UiSystem& ui = engine_->ui();
  const std::vector<UiSystem::HitTarget> targets = ui.HitTargets();
  const glm::vec2 canvas = ui.canvasSize();
  // On a 1080 by 1920 canvas a cell is 60 by 60, and the first candidate is (30, 30).
  const glm::vec2 cell = canvas / glm::vec2(kGridColumns, kGridRows);
  std::vector<glm::vec2> candidates;
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      candidates.push_back((glm::vec2(column, row) + 0.5f) * cell);
    }
  }
  const glm::vec2 middle = canvas * 0.5f;
  // Nearest to the middle first, so the first uncovered point is the answer. The stable sort keeps
  // ties in grid order and the result repeatable: on that canvas (510, 930) comes before the three
  // other points equally near (540, 960).
  std::stable_sort(candidates.begin(), candidates.end(), [&](glm::vec2 a, glm::vec2 b) {
    return glm::distance(a, middle) < glm::distance(b, middle);
  });
  for (glm::vec2 p : candidates) {
    const bool covered = std::any_of(targets.begin(), targets.end(),
                                     [&](const UiSystem::HitTarget& t) { return t.Contains(p); });
    if (!covered) return p;
  }
  return std::nullopt;
}

}  // namespace engine

/*
 * Scans the frame's pointer events for a primary press whose topmost UI hit lies on this object or
 * below it, climbing the parents to decide.
 */
#include "game/tutorial/PressTrigger.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace tessaro {

bool PressTrigger::Covers(const engine::GameObject& hit) const {
  for (const engine::Transform* t = &hit.transform(); t; t = t->parent()) {
    if (t == &transform()) return true;
  }
  return false;
}

void PressTrigger::Update() {
  if (!onPress) return;
  for (const engine::PointerEvent& e : engine().input().frameEvents()) {
    if (e.button != 0 || e.kind != engine::PointerEvent::Kind::Down) continue;
    const engine::GameObject* top = engine().ui().RaycastTop(e.position);
    if (top && Covers(*top)) {
      onPress();
      // Further presses in the same frame are dropped, so onPress runs at most once per Update.
      return;
    }
  }
}

}  // namespace tessaro

#pragma once

#include <functional>

#include "engine/scene/GameObject.h"

namespace tessaro {

// Runs `onPress` when the primary pointer goes down on its object (or anything under it) while
// that is the topmost element there. A button only reacts when the pointer comes up; this
// reacts to the press itself. It acts in its own Update, so it must be created before any
// component that should see the press only after it: Update runs in creation order.
class PressTrigger : public engine::Behaviour<PressTrigger> {
 public:
  std::function<void()> onPress;

 protected:
  void Update() override;

 private:
  bool Covers(const engine::GameObject& hit) const;
};

}  // namespace tessaro

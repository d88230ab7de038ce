#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Button::AddListener(std::function<void()> onClick) {
  if (onClick) listeners_.push_back(std::move(onClick));
}

void Button::RemoveAllListeners() {
  listeners_.clear();
}

void Button::Click() {
  // A copy: a listener may change the list, or destroy the button, while it runs.
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const auto& listener : listeners) listener();
}

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && InteractableInHierarchy(gameObject());
}

}  // namespace engine

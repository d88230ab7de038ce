/*
 * Keeps a button's click listeners and answers whether it may be clicked; Click itself does not
 * ask IsInteractable, so the caller has to check first.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Button::AddListener(std::function<void()> onClick) {
  if (onClick) listeners_.Add(std::move(onClick));
}

void Button::RemoveAllListeners() {
  listeners_.Clear();
}

void Button::Click() {
  listeners_.ForEach([](const std::function<void()>& listener) { listener(); });
}

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && InteractableInHierarchy(gameObject());
}

}  // namespace engine

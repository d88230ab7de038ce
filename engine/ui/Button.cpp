#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Button::AddListener(std::function<void()> onClick) {
  if (!onClick) return;
  auto changed =
      listeners_ ? std::make_shared<Listeners>(*listeners_) : std::make_shared<Listeners>();
  changed->push_back(std::move(onClick));
  listeners_ = std::move(changed);
}

void Button::RemoveAllListeners() {
  listeners_.reset();
}

void Button::Click() {
  const std::shared_ptr<const Listeners> held = listeners_;
  if (!held) return;
  for (const auto& listener : *held) listener();
}

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && InteractableInHierarchy(gameObject());
}

}  // namespace engine

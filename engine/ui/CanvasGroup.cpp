#include "engine/ui/CanvasGroup.h"

#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// Calls visit on every enabled group from the object up to its root.
template <class Visit>
void ForEachGroupUp(const GameObject& object, Visit&& visit) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    // Walked every frame for every element drawn: no list is built on the way.
    t->gameObject().ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
      if (group.enabled()) visit(group);
    });
  }
}

}  // namespace

float EffectiveAlpha(const GameObject& object) {
  float alpha = 1.0f;
  ForEachGroupUp(object, [&](const CanvasGroup& g) { alpha *= g.alpha; });
  return alpha;
}

bool InteractableInHierarchy(const GameObject& object) {
  bool interactable = true;
  ForEachGroupUp(object,
                 [&](const CanvasGroup& g) { interactable = interactable && g.interactable; });
  return interactable;
}

}  // namespace engine

#pragma once

#include "engine/scene/Component.h"

namespace engine {

class GameObject;

// Fades and gates a whole UI subtree. Only enabled groups count; every group on the object
// and its ancestors applies, so a child cannot undo what a parent group hides.
class CanvasGroup final : public Behaviour<CanvasGroup> {
 public:
  float alpha = 1.0f;          // multiplies the opacity of everything below
  bool blocksRaycasts = true;  // false: nothing below takes pointer hits
  bool interactable = true;    // false: no button below can be clicked
};

// Product of the alpha of every enabled canvas group on the object and its ancestors.
float EffectiveAlpha(const GameObject& object);
// False when an enabled canvas group on the object or an ancestor is not interactable.
bool InteractableInHierarchy(const GameObject& object);

}  // namespace engine

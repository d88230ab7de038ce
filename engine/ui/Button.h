#pragma once

#include <functional>

#include "engine/base/SharedList.h"

#include "engine/scene/Component.h"

namespace engine {

// A clickable element. The UI system clicks it when the pointer goes down and comes up over
// it while it is interactable (its own flag and every canvas group above it).
class Button final : public Behaviour<Button> {
 public:
  Button() = default;
  // Listeners are bindings made at run time to particular objects; a copy of a button
  // (from a template) starts without any, so it never calls into the original's targets.
  Button(const Button& other) : Behaviour(other), interactable(other.interactable) {}
  Button& operator=(const Button&) = delete;
  // A reused button (a copy of a template, or one of a scene built again) is set up as a copy
  // is made: the flag and no listener.
  bool ResetFrom(const Component& original) override {
    Component::operator=(original);
    interactable = static_cast<const Button&>(original).interactable;
    listeners_.Clear();
    return true;
  }

  bool interactable = true;

  void AddListener(std::function<void()> onClick);
  void RemoveAllListeners();
  // Runs the listeners in the order they were added. A listener may add or remove
  // listeners; the change applies from the next click.
  void Click();
  // Interactable, enabled, on an active object, and allowed by every canvas group above.
  bool IsInteractable() const;

 private:
  // A click holds the list it runs: a listener may change the list, or destroy the button.
  SharedList<std::function<void()>> listeners_;
};

}  // namespace engine

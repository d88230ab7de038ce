#pragma once

#include <memory>
#include <type_traits>

#include "engine/base/Ref.h"
#include "engine/base/Routine.h"

namespace engine {

class Collider;
class Engine;
class GameObject;
class SceneHost;
class Transform;

// Behaviour attached to a scene object. The engine calls the hooks in this order:
//   Awake        once, when the component first exists in a live scene on an active object
//   OnEnable     each time it becomes active and enabled
//   Start        once, at the start of the first frame in which it is active and enabled
//   Update       every frame while active, enabled and started
//   OnTriggerEnter  when a collider of this object's body first overlaps a trigger (or the reverse)
//   OnDisable    each time it stops being active and enabled
//   OnDestroy    once, at the end of the frame in which its object was destroyed, or when
//                its scene is unloaded (after OnDisable, and only if it was woken)
// Components of template objects (kept outside the live scenes) receive no hooks at all.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  // The engine that runs this component, for game code (defined with the engine). Engine
  // subsystems reach what they need through host() instead.
  Engine& engine() const;
  SceneHost& host() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool value);
  bool isActiveAndEnabled() const;

  // Runs a routine owned by this component. It runs at once up to its first wait; it ends,
  // never to resume, when the component is destroyed or its object is deactivated. Refused,
  // with a log line, on an object that is inactive, destroyed or kept out of play.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();

  // Deep copy used by Instantiate; implemented by Behaviour<T>.
  virtual std::unique_ptr<Component> Clone() const = 0;
  // Sets a removed copy up again as Clone would make it from `original` (a component of the
  // same type), keeping its place on its object; implemented by Behaviour<T> as an assignment.
  // False for a type that cannot be assigned: the component is then cloned anew instead.
  virtual bool ResetFrom(const Component& original) = 0;

 protected:
  // What a copy takes from its original, for ResetFrom: the enabled flag; its hooks start
  // again from the beginning. Identity and owner stay.
  Component& operator=(const Component& other) {
    enabled_ = other.enabled_;
    awoken_ = false;
    started_ = false;
    enabledNotified_ = false;
    return *this;
  }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scene;
  friend class PhysicsWorld;  // delivers OnTriggerEnter after each step

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // OnEnable delivered and not yet undone by OnDisable
};

// Gives a component type its deep copy: struct Spinner : Behaviour<Spinner> { ... };
// ResetFrom assigns member by member, which is what the implicit copy constructor does. A type
// with a copy constructor of its own (a button, whose copies take no listeners) does not copy
// alike by assignment: it deletes its assignment, and either overrides ResetFrom to do what
// its copy does (a button) or leaves a reused copy to be given a fresh clone.
template <class Derived, class Base = Component>
class Behaviour : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  bool ResetFrom(const Component& original) override {
    if constexpr (std::is_copy_assignable_v<Derived>) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
      static_cast<Derived&>(*this) = static_cast<const Derived&>(original);
#pragma GCC diagnostic pop
      return true;
    } else {
      return false;
    }
  }
};

}  // namespace engine

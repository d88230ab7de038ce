#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/TypeKey.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
class Engine;

// A node of a scene: name, tag, active flag, transform and components.
// Owned by its scene; everything else holds it through Ref<GameObject>.
class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  // The engine that runs this object, for game code (defined with the engine).
  Engine& engine() const;
  // True once destruction was requested (the object goes at the end of the frame).
  bool destroyPending() const { return destroyPending_; }

  // For a template copied often during play (a block, a pickup, a floating label): a copy that
  // is removed whole, as it was made, is kept out of play next to the template instead of
  // being freed, and the next Instantiate of the template sets it up again as a fresh copy
  // rather than making one, so play goes to the heap for neither. Handles to the removed copy
  // stay none. A copy that was changed in shape (a component added, an object of its own taken
  // out or destroyed) is freed as usual; what was put under it goes its own way. A scene load
  // keeps the copies of its scene's templates, those in play included, for the next scene's
  // templates of the same name and shape (a restart builds the same course again). Every
  // component type of the template must copy by plain assignment (Component::ResetFrom).
  void set_reusesCopies(bool reuses) { reusesCopies_ = reuses; }
  bool reusesCopies() const { return reusesCopies_; }
  // Removed copies of this template waiting to be set up again.
  size_t spareCopies() const { return spares_.size(); }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    // While its scene is built again, one of this object's components of the last load, set
    // up from a T made once (FreshOf): a component whose default constructor read something
    // that changes during play would come back with the value of that first time.
    if constexpr (sizeof...(Args) == 0) {
      if (formerEnd_ > formerFirst_) {
        if (Component* again = TakeFormer(typeid(T), FreshOf<T>)) {
          return static_cast<T&>(*again);
        }
      }
      // The T it would be set up from is made with the scene's first build, which goes to the
      // heap anyway, rather than in the frame of the first restart.
      if (InSceneBuild()) FreshOf<T>();
    }
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  // The first component of type T. Lookups are remembered per type until a component is
  // added, so the UI asks every element for its rect, image and groups each frame for free.
  template <class T>
  T* GetComponent() const {
    if constexpr (Rememberable<T>()) {
      if (components_.size() <= kMaxRemembered) {
        const uint64_t found = IndicesOf<T>();
        return found ? static_cast<T*>(components_[std::countr_zero(found)].get()) : nullptr;
      }
    }
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    ForEachComponent<T>([&](T& t) { found.push_back(&t); });
    return found;
  }

  // Calls visit(T&) on every component of type T, in order, without building a list.
  template <class T, class Visit>
  void ForEachComponent(Visit&& visit) const {
    if constexpr (Rememberable<T>()) {
      if (components_.size() <= kMaxRemembered) {
        for (uint64_t found = IndicesOf<T>(); found; found &= found - 1) {
          visit(*static_cast<T*>(components_[std::countr_zero(found)].get()));
        }
        return;
      }
    }
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) visit(*t);
    }
  }

  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children()) {
      if (T* t = child->gameObject().GetComponentInChildren<T>()) return t;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  friend class Component;

  void Attach(std::unique_ptr<Component> component);
  // True while the scene this object is in is being built, and for a template (out of play).
  bool InSceneBuild() const;

  // Reuse of the objects of an unloaded scene (see Scene::CreateObject).
  // Sets this recycled object up again as a new one named `name` in `home`.
  void Reuse(Scene& home, std::string_view name);
  // A component as a new one is made: what a recycled one of the type is reset from.
  template <class T>
  static const Component& FreshOf() {
    static const T fresh{};
    return fresh;
  }
  // Takes back the first of this object's recycled components of `type`, reset from
  // `fresh()`, and attaches it; none when its scene is not being built again or there is none.
  Component* TakeFormer(const std::type_info& type, const Component& (*fresh)());
  // Adds a component without waking it; every addition goes through here, so that the
  // remembered lookups are forgotten.
  void Append(std::unique_ptr<Component> component);

  // Which components (by index, as bits) are of a type, for objects of at most kMaxRemembered
  // components: worked out once with dynamic_cast, then remembered for a few types at a time.
  // Components are never taken off an object while it lives, so only an addition makes an
  // answer stale.
  static constexpr size_t kMaxRemembered = 64;
  static constexpr size_t kRememberedTypes = 8;
  struct TypeIndices {
    const void* type = nullptr;
    uint64_t indices = 0;
  };
  template <class T>
  static constexpr bool Rememberable() {
    // A component reached by a plain cast; other types (an interface a component also
    // implements) are looked for with dynamic_cast every time.
    return std::is_base_of_v<Component, T> && !std::is_same_v<T, Component> &&
           requires(Component * c) {
      static_cast<T*>(c);
    };
  }
  template <class T>
  uint64_t IndicesOf() const {
    const void* type = TypeKeyOf<std::remove_cv_t<T>>();
    for (const TypeIndices& r : remembered_) {
      if (r.type == type) return r.indices;
    }
    uint64_t indices = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
      if (dynamic_cast<const T*>(components_[i].get())) indices |= uint64_t{1} << i;
    }
    remembered_[nextRemembered_] = {type, indices};
    nextRemembered_ = static_cast<uint8_t>((nextRemembered_ + 1) % kRememberedTypes);
    return indices;
  }
  // This object first, then its descendants breadth first.
  std::vector<GameObject*> SelfAndDescendants();
  // The same, appended to `all` (a list kept by the caller, so its room is used again).
  void SelfAndDescendants(std::vector<GameObject*>& all);
  void ReparentInScenes(Transform* newParent);
  // After a parent change: joins a destroyed parent's fate, then refreshes activation.
  void OnHierarchyChanged();
  // Delivers OnEnable/OnDisable (and a first Awake) after the active state may have changed.
  void RefreshActivation();

  // Reuse of copies (see set_reusesCopies). On a copy: the root of the copy it was made in
  // (itself for the root; none once taken out of it), and on the root the template it copies.
  // On a template: its removed copies, roots in the template's own store.
  GameObject* copyRoot_ = nullptr;
  Ref<const GameObject> copyOf_;
  bool reusesCopies_ = false;
  bool kept_ = false;  // taken into a teardown and kept for reuse rather than freed
  mutable std::vector<GameObject*> spares_;  // grows and shrinks as copies come and go
  // Reuse of the objects of an unloaded scene: where the object stood in its scene's creation
  // order, and, while recycled, its components among the scene's recycled ones.
  size_t builtAt_ = 0;
  size_t formerFirst_ = 0;
  size_t formerEnd_ = 0;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool destroyPending_ = false;
  bool gathered_ = false;  // taken into a teardown, which removes it
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::array<TypeIndices, kRememberedTypes> remembered_{};
  mutable uint8_t nextRemembered_ = 0;
};

}  // namespace engine

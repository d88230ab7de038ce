#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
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

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    return found;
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
  // This object first, then its descendants breadth first.
  std::vector<GameObject*> SelfAndDescendants();
  void ReparentInScenes(Transform* newParent);
  // After a parent change: joins a destroyed parent's fate, then refreshes activation.
  void OnHierarchyChanged();
  // Delivers OnEnable/OnDisable (and a first Awake) after the active state may have changed.
  void RefreshActivation();

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool destroyPending_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

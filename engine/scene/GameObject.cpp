#include "engine/scene/GameObject.h"

#include <algorithm>
#include <array>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (!t->gameObject().active_) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  RefreshActivation();
  if (scene().live()) scene().host().NoteShownOrHidden();
}

void GameObject::Append(std::unique_ptr<Component> component) {
  component->owner_ = this;
  components_.push_back(std::move(component));
  remembered_ = {};
  nextRemembered_ = 0;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  Append(std::move(component));
  if (scene_->live()) {
    scene_->host().Register(c);
    if (!scene_->building()) RefreshActivation();
  }
}

void GameObject::Reuse(Scene& home, std::string_view name) {
  Renew();
  scene_ = &home;
  name_ = name;
  tag_ = "Untagged";
  active_ = true;
  destroyPending_ = false;
  gathered_ = false;
  kept_ = false;
  copyRoot_ = nullptr;
  copyOf_.reset();
  reusesCopies_ = false;
  // A template's spare copies stay with it: the build checks afterwards that they fit it.
  transform_.parent_ = nullptr;
  transform_.children_.clear();
  transform_.localPosition_ = glm::vec3(0.0f);
  transform_.localRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  transform_.localScale_ = glm::vec3(1.0f);
  transform_.Touch();
}

bool GameObject::InSceneBuild() const {
  // Templates are built with their scene (or, as resources, once).
  return !scene_->live() || scene_->building();
}

Component* GameObject::TakeFormer(const std::type_info& type, const Component& (*fresh)()) {
  if (!scene_->reusing_) return nullptr;
  std::vector<std::unique_ptr<Component>>& former = scene_->recycledComponents_;
  // The range may be stale (an object recycled in an earlier load): only this object's own
  // components count.
  for (size_t i = formerFirst_; i < formerEnd_ && i < former.size(); ++i) {
    if (!former[i] || former[i]->owner_ != this) continue;
    const Component& candidate = *former[i];
    if (typeid(candidate) != type) continue;
    std::unique_ptr<Component> c = std::move(former[i]);
    if (!c->ResetFrom(fresh())) {
      former[i] = std::move(c);
      return nullptr;
    }
    c->Renew();
    Component& ref = *c;
    Attach(std::move(c));
    return &ref;
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::SelfAndDescendants() {
  std::vector<GameObject*> all;
  SelfAndDescendants(all);
  return all;
}

void GameObject::SelfAndDescendants(std::vector<GameObject*>& all) {
  const size_t first = all.size();
  all.push_back(this);
  for (size_t i = first; i < all.size(); ++i) {
    for (Transform* child : all[i]->transform_.children()) all.push_back(&child->gameObject());
  }
}

void GameObject::ReparentInScenes(Transform* newParent) {
  // An object always lives in the scene of its parent, so ownership follows the parent.
  // Transform::SetParent never moves an object between a live scene and a template store.
  if (!newParent) return;
  Scene& target = newParent->gameObject().scene();
  if (&target == scene_) return;
  for (GameObject* o : SelfAndDescendants()) target.Adopt(o->scene_->Release(*o));
}

void GameObject::OnHierarchyChanged() {
  // Taken out of the copy it was made in: that copy is no longer whole, this object no
  // longer part of it.
  if (copyRoot_ != this) copyRoot_ = nullptr;
  const Transform* parent = transform_.parent();
  if (parent && parent->gameObject().destroyPending_ && !destroyPending_) {
    scene_->host().MarkDoomed(*this);
  }
  if (scene_->live() && !scene_->building()) RefreshActivation();
}

void GameObject::RefreshActivation() {
  if (!scene_->live() || scene_->building() || destroyPending_) return;
  SceneHost::HookScope hooks(scene_->host());
  const bool active = activeInHierarchy();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (active && !c.awoken_) {
      c.awoken_ = true;
      c.Awake();
    }
    const bool shouldBeEnabled = active && c.enabled_;
    if (shouldBeEnabled && !c.enabledNotified_) {
      c.enabledNotified_ = true;
      c.OnEnable();
    } else if (!shouldBeEnabled && c.enabledNotified_) {
      c.enabledNotified_ = false;
      c.OnDisable();
    }
    if (!active) scene_->host().scheduler().StopOwner(&c);
  }
  // Children may be reparented by a hook; walk a copy, on the stack for the usual few (a
  // hint shown and hidden every few frames, a kept screen's card of some twenty rows and
  // controls, copy nothing to the heap).
  const std::vector<Transform*>& live = transform_.children();
  constexpr size_t kOnStack = 32;
  if (live.size() <= kOnStack) {
    std::array<Transform*, kOnStack> children;
    const size_t count = live.size();
    std::copy(live.begin(), live.end(), children.begin());
    for (size_t i = 0; i < count; ++i) children[i]->gameObject().RefreshActivation();
    return;
  }
  const std::vector<Transform*> children = live;
  for (Transform* child : children) child->gameObject().RefreshActivation();
}

}  // namespace engine

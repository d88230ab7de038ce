/*
 * Owns a scene's objects and hands them on: to another scene through Release and Adopt, or into a
 * store for reuse. Recycle fills that store, SortRecycled puts it in creation order, CreateObject
 * takes from it by name while reusing_ is set, and EndReuse frees what is left.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/SceneHost.h"

namespace engine {

Scene::Scene(SceneHost& host, std::string name, bool live)
    : host_(&host), name_(std::move(name)), live_(live) {}

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string_view name, Transform* parent) {
  // A child lives in its parent's scene (a template's children stay with the template).
  Scene& home = parent ? parent->gameObject().scene() : *this;
  std::unique_ptr<GameObject> object = home.reusing_ ? home.TakeRecycled(name) : nullptr;
  if (object) {
    object->Reuse(home, name);
  } else {
    object = std::make_unique<GameObject>(home, std::string(name));
  }
  GameObject& ref = *object;
  home.objects_.push_back(std::move(object));
  if (parent) ref.transform().SetParent(parent, false);
  return ref;
}

Scene& Scene::templates() {
  if (!templates_) templates_ = std::make_unique<Scene>(*host_, name_ + " templates", false);
  return *templates_;
}

std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
  auto it = std::find_if(objects_.begin(), objects_.end(),
                         [&](const auto& o) { return o.get() == &object; });
  std::unique_ptr<GameObject> owned = std::move(*it);
  objects_.erase(it);
  return owned;
}

void Scene::Recycle(std::unique_ptr<GameObject> object) {
  GameObject& o = *object;
  o.Retire();
  // The components join the shared list as one run: with 5 there already and 3 here, the range is
  // 5 to 8, end excluded, which TakeFormer searches.
  o.formerFirst_ = recycledComponents_.size();
  for (std::unique_ptr<Component>& c : o.components_) {
    c->Retire();
    recycledComponents_.push_back(std::move(c));
  }
  o.formerEnd_ = recycledComponents_.size();
  o.components_.clear();
  o.remembered_ = {};
  o.nextRemembered_ = 0;
  recycled_.push_back(std::move(object));
}

void Scene::SortRecycled() {
  // Reads through every entry, so it must run before TakeRecycled leaves empty ones.
  std::sort(recycled_.begin(), recycled_.end(),
            [](const auto& a, const auto& b) { return a->builtAt_ < b->builtAt_; });
  nextRecycled_ = 0;
}

std::unique_ptr<GameObject> Scene::TakeRecycled(std::string_view name) {
  while (nextRecycled_ < recycled_.size() && !recycled_[nextRecycled_]) ++nextRecycled_;
  // A builder that makes what it made last time finds each object at the cursor; one that
  // changed its shape finds it further on, or makes a new one.
  for (size_t i = nextRecycled_; i < recycled_.size(); ++i) {
    // The move leaves a null in place, so indices hold: with A, B, C and a request for B, the
    // cursor stays at A, which can still be taken.
    if (recycled_[i] && recycled_[i]->name_ == name) return std::move(recycled_[i]);
  }
  return nullptr;
}

void Scene::EndReuse() {
  reusing_ = false;
  recycled_.clear();
  nextRecycled_ = 0;
  recycledComponents_.clear();
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
  // Release leaves scene_ on the old scene, so it is changed here.
  object->scene_ = this;
  objects_.push_back(std::move(object));
}

}  // namespace engine

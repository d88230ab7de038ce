#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/SceneHost.h"

namespace engine {

Scene::Scene(SceneHost& host, std::string name, bool live)
    : host_(&host), name_(std::move(name)), live_(live) {}

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  // A child lives in its parent's scene (a template's children stay with the template).
  Scene& home = parent ? parent->gameObject().scene() : *this;
  auto object = std::make_unique<GameObject>(home, std::move(name));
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

void Scene::Adopt(std::unique_ptr<GameObject> object) {
  object->scene_ = this;
  objects_.push_back(std::move(object));
}

}  // namespace engine

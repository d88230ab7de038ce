#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

class Engine;
class SceneHost;

// The objects of a scene that have no parent, in creation order, read from the scene as they
// are walked: nothing is copied, so a frame that looks at them allocates nothing. A caller that
// creates, destroys or moves objects while it walks takes a copy first (copy()).
class RootObjects {
 public:
  using Objects = std::vector<std::unique_ptr<GameObject>>;
  class iterator {
   public:
    iterator(Objects::const_iterator at, Objects::const_iterator end) : at_(at), end_(end) {
      Skip();
    }
    GameObject* operator*() const { return at_->get(); }
    iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    void Skip() {
      while (at_ != end_ && (*at_)->transform().parent()) ++at_;
    }
    Objects::const_iterator at_, end_;
  };

  explicit RootObjects(const Objects& objects) : objects_(&objects) {}
  iterator begin() const { return {objects_->begin(), objects_->end()}; }
  iterator end() const { return {objects_->end(), objects_->end()}; }
  bool empty() const { return begin() == end(); }
  GameObject* front() const { return *begin(); }
  std::vector<GameObject*> copy() const {
    std::vector<GameObject*> roots;
    for (GameObject* root : *this) roots.push_back(root);
    return roots;
  }

 private:
  const Objects* objects_;
};

// Owns scene objects. A live scene is ticked and its components receive hooks; a template
// store (the templates of a scene, or the resource templates) is never ticked or woken.
class Scene {
 public:
  Scene(SceneHost& host, std::string name, bool live);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  SceneHost& host() const { return *host_; }
  // The engine that runs the scene, for game code (defined with the engine).
  Engine& engine() const;
  bool live() const { return live_; }
  // True while the scene's builder runs: components made then wake together afterwards.
  bool building() const { return building_; }

  // A new active object at the origin; with a parent, it is made in the parent's scene at the
  // parent's origin.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Objects kept out of play, for copies made with Engine::Instantiate. Gone with the scene.
  Scene& templates();

  RootObjects rootObjects() const { return RootObjects(objects_); }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

 private:
  friend class Engine;
  friend class GameObject;

  std::unique_ptr<GameObject> Release(GameObject& object);
  void Adopt(std::unique_ptr<GameObject> object);

  SceneHost* host_;
  std::string name_;
  bool live_;
  bool building_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::unique_ptr<Scene> templates_;
};

}  // namespace engine

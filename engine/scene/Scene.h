#pragma once

#include <memory>
#include <string>
#include <string_view>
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
  // parent's origin. While a scene is built again after its own unload, the object (and each
  // component added to it while building) is one of the last load's, of the same name, set up
  // exactly as a new one: a restart goes to the heap for none of them.
  GameObject& CreateObject(std::string_view name, Transform* parent = nullptr);
  // Objects kept out of play, for copies made with Engine::Instantiate. Gone with the scene.
  Scene& templates();

  RootObjects rootObjects() const { return RootObjects(objects_); }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

 private:
  friend class Engine;
  friend class GameObject;

  std::unique_ptr<GameObject> Release(GameObject& object);
  void Adopt(std::unique_ptr<GameObject> object);

  // Reuse of the objects of this scene's last load (see CreateObject). An object removed by
  // the unload keeps its memory here, its components in recycledComponents_.
  void Recycle(std::unique_ptr<GameObject> object);
  // Puts the recycled objects in the order they were made in (creation stamps), for a builder
  // that makes them in the same order again.
  void SortRecycled();
  // The first recycled object from the cursor on named `name`, or none.
  std::unique_ptr<GameObject> TakeRecycled(std::string_view name);
  // Frees what this build did not take again.
  void EndReuse();

  SceneHost* host_;
  std::string name_;
  bool live_;
  bool building_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::unique_ptr<Scene> templates_;
  bool reusing_ = false;  // being built again: CreateObject and AddComponent take recycled ones
  std::vector<std::unique_ptr<GameObject>> recycled_;  // none where one was taken
  size_t nextRecycled_ = 0;                            // none before it
  std::vector<std::unique_ptr<Component>> recycledComponents_;
};

}  // namespace engine

#pragma once

#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Routine.h"
#include "engine/base/Time.h"

namespace engine {

class Component;
class GameObject;
class Scene;

// What the scene graph needs from whatever runs it: a log, a clock, the routine scheduler,
// the register of live components and the destroy queue. The engine is the one host; it also
// offers its subsystems here by type, so that a component of a subsystem (a collider, an audio
// source, a canvas) reaches its own system without knowing the engine.
class SceneHost {
 public:
  SceneHost() = default;
  SceneHost(const SceneHost&) = delete;
  SceneHost& operator=(const SceneHost&) = delete;
  virtual ~SceneHost() = default;

  virtual Log& log() = 0;
  virtual Scheduler& scheduler() = 0;
  virtual const Time& time() const = 0;
  // The scenes whose objects are in play: the active one, then the persistent one.
  virtual const std::vector<Scene*>& liveScenes() = 0;

  // An object of a live scene was shown or hidden: whatever reads the screen (a bot, a
  // frame loop without a picture to compare) must get the next frame to see it.
  void NoteShownOrHidden() { shownOrHidden_ = true; }

  // The subsystem of type T this host offers, or none.
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

 protected:
  template <class T>
  void Offer(T& system) {
    services_[std::type_index(typeid(T))] = &system;
  }

  // Marks a call into hooks or routines; scene swaps wait until none is on the stack.
  class HookScope {
   public:
    explicit HookScope(SceneHost& host) : host_(host) { ++host_.hookDepth_; }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    ~HookScope() { --host_.hookDepth_; }

   private:
    SceneHost& host_;
  };

  int hookDepth_ = 0;
  bool shownOrHidden_ = false;  // since the start of the current frame

 private:
  friend class Component;
  friend class GameObject;

  // A component now exists in a live scene.
  virtual void Register(Component& component) = 0;
  // Flags `top` and everything under it for removal at the end of the frame.
  virtual void MarkDoomed(GameObject& top) = 0;

  std::unordered_map<std::type_index, void*> services_;
};

}  // namespace engine

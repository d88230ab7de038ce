#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include "engine/base/SourceLocation.h"

namespace engine {

// How an object ended, noted for the handles that outlive it.
enum class ObjectEnd : unsigned char {
  None,           // not noted: freed with the store that held it (a template store, say)
  Destroyed,      // Engine::Destroy, on the object or on one above it
  SceneUnloaded,  // a scene load replaced the scene it was in
  EngineClosed,   // the engine that owned it was destroyed
};

// Shared by an object and every handle to it; flipped when the object is removed. An object
// kept for reuse (see GameObject::set_reusesCopies) lives again as a new copy under a new
// generation, so handles to an earlier life never see the later one.
struct Liveness {
  bool alive = true;
  uint32_t generation = 0;
  ObjectEnd end = ObjectEnd::None;  // of the current life
  std::source_location where{};     // where the end was asked for; empty when no code asked
  // How the life before this one ended, for handles that outlive it.
  ObjectEnd lastEnd = ObjectEnd::None;
  std::source_location lastWhere{};
};

// One life of an object, as a handle, a tween or a routine sees it: it reads as over once the
// object is removed, and stays over when the object lives again as a new copy.
class LifeWatch {
 public:
  LifeWatch() = default;
  explicit LifeWatch(std::shared_ptr<Liveness> life)
      : life_(std::move(life)), generation_(life_ ? life_->generation : 0) {}

  bool alive() const { return life_ && life_->alive && life_->generation == generation_; }
  const Liveness* life() const { return life_.get(); }
  uint32_t generation() const { return generation_; }
  void reset() { *this = LifeWatch(); }

 private:
  std::shared_ptr<Liveness> life_;
  uint32_t generation_ = 0;
};

// Base of everything a handle can point at. Copying an object (templates are deep-copied)
// gives the copy a fresh identity: handles to the original never see the copy.
class Object {
 public:
  Object() = default;
  Object(const Object&) : life_(std::make_shared<Liveness>()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->alive = false; }

  const std::shared_ptr<Liveness>& lifeToken() const { return life_; }
  // The object's current life, for what must end with it.
  LifeWatch life() const { return LifeWatch(life_); }
  // Notes how the object is to end; the first note stands (destroyed, then unloaded in the
  // same frame, still reads as destroyed).
  void NoteEnd(ObjectEnd end, std::source_location where = {}) const {
    if (life_->end != ObjectEnd::None) return;
    life_->end = end;
    life_->where = where;
  }

 private:
  // Keep removed copies, and the objects of an unloaded scene, for reuse.
  friend class Engine;
  friend class GameObject;
  friend class Scene;

  // Ends the current life without freeing the object: every handle to it reads as none.
  void Retire() const { life_->alive = false; }
  // Begins a new life, as a fresh copy would: handles to the earlier lives stay none.
  void Renew() const {
    Liveness& life = *life_;
    life.lastEnd = life.end;
    life.lastWhere = life.where;
    life.end = ObjectEnd::None;
    life.where = {};
    ++life.generation;
    life.alive = true;
  }

  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

// Stops the process: a handle of the type named in `handleFunction` was dereferenced while it
// read as none. Says what the handle was and how its object ended (`watch` holds no life for a
// handle never set).
[[noreturn]] void DeadHandle(const char* handleFunction, const LifeWatch& watch);

// A weak handle to a scene object, component or transform (a transform shares its object's
// identity). It reads as none when:
//   - it was never set, or was reset;
//   - its object was destroyed: from the end of the frame in which destruction was requested
//     (on the object or on one above it);
//   - its scene was unloaded (the components and objects of the old scene are gone, and the
//     scene's templates with them);
//   - the engine that owned the object was destroyed;
//   - its object was destroyed and has since been set up again as a new copy (the handle
//     still names the removed one).
// get() and bool test for that; -> and * on a handle that reads as none stop the process with
// the handle's type and how its object ended, never an empty crash.
// Never keep the raw pointer from get() across frames.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      ptr_ = target;
      watch_ = target->life();
    }
  }
  Ref(T& target) : Ref(&target) {}
  // Upcasts only: a handle never claims a more derived type than its target has.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return watch_.alive() ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return Alive(); }
  T& operator*() const { return *Alive(); }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* Alive() const {
    T* target = get();
    // The function's own name carries T, so the message can name the handle's type.
    if (!target) [[unlikely]]
      DeadHandle(std::source_location::current().function_name(), watch_);
    return target;
  }

  T* ptr_ = nullptr;
  LifeWatch watch_;
};

}  // namespace engine

#pragma once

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

// Shared by an object and every handle to it; flipped once when the object is removed.
struct Liveness {
  bool alive = true;
  ObjectEnd end = ObjectEnd::None;
  std::source_location where{};  // where the end was asked for; empty when no code asked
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
  // Notes how the object is to end; the first note stands (destroyed, then unloaded in the
  // same frame, still reads as destroyed).
  void NoteEnd(ObjectEnd end, std::source_location where = {}) const {
    if (life_->end != ObjectEnd::None) return;
    life_->end = end;
    life_->where = where;
  }

 private:
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

// Stops the process: a handle of the type named in `handleFunction` was dereferenced while it
// read as none. Says what the handle was and how its object ended (`life`: none for a handle
// never set).
[[noreturn]] void DeadHandle(const char* handleFunction, const Liveness* life);

// A weak handle to a scene object, component or transform (a transform shares its object's
// identity). It reads as none when:
//   - it was never set, or was reset;
//   - its object was destroyed: from the end of the frame in which destruction was requested
//     (on the object or on one above it);
//   - its scene was unloaded (the components and objects of the old scene are gone, and the
//     scene's templates with them);
//   - the engine that owned the object was destroyed.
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
      life_ = target->lifeToken();
    }
  }
  Ref(T& target) : Ref(&target) {}
  // Upcasts only: a handle never claims a more derived type than its target has.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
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
      DeadHandle(std::source_location::current().function_name(), life_.get());
    return target;
  }

  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> life_;
};

}  // namespace engine

#pragma once

#include <memory>
#include <type_traits>

namespace engine {

// Shared by an object and every handle to it; flipped once when the object is removed.
struct Liveness {
  bool alive = true;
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

 private:
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

// A weak handle to a scene object, component or transform (a transform shares its object's
// identity). It reads as none when:
//   - it was never set, or was reset;
//   - its object was destroyed: from the end of the frame in which destruction was requested;
//   - its scene was unloaded (the components and objects of the old scene are gone);
//   - the engine that owned the object was destroyed.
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
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> life_;
};

}  // namespace engine

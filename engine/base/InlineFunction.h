#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Room = 128>
class InlineFunction;

// A callable kept inside the object itself, never on the heap: the callbacks of tweens are
// made at every jump and landing, and a std::function holding a handle (a pointer and a
// shared count) already leaves its small buffer. A callable that does not fit is refused when
// the program is compiled. Move-only: a callback belongs to one tween.
template <class R, class... Args, std::size_t Room>
class InlineFunction<R(Args...), Room> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFunction> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: converts from any callable, as std::function does
    using Stored = std::decay_t<F>;
    static_assert(sizeof(Stored) <= Room, "callable too large for its inline room");
    static_assert(alignof(Stored) <= alignof(std::max_align_t), "callable over-aligned");
    if constexpr (std::is_constructible_v<bool, const Stored&>) {
      if (!static_cast<bool>(f)) return;  // an empty std::function or a null pointer
    }
    ::new (static_cast<void*>(room_)) Stored(std::forward<F>(f));
    call_ = [](void* self, Args... args) -> R {
      return (*static_cast<Stored*>(self))(std::forward<Args>(args)...);
    };
    manage_ = [](void* self, void* to) {
      auto* from = static_cast<Stored*>(self);
      if (to) ::new (to) Stored(std::move(*from));
      from->~Stored();
    };
  }
  InlineFunction(InlineFunction&& other) noexcept { Take(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      Clear();
      Take(other);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Clear(); }

  explicit operator bool() const { return call_ != nullptr; }
  R operator()(Args... args) { return call_(room_, std::forward<Args>(args)...); }

 private:
  void Clear() {
    if (manage_) manage_(room_, nullptr);
    call_ = nullptr;
    manage_ = nullptr;
  }
  void Take(InlineFunction& other) {
    if (!other.manage_) return;
    other.manage_(other.room_, room_);
    call_ = other.call_;
    manage_ = other.manage_;
    other.call_ = nullptr;
    other.manage_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char room_[Room];
  R (*call_)(void*, Args...) = nullptr;
  // Moves the callable into `to` (when given) and ends the one in `self`.
  void (*manage_)(void*, void*) = nullptr;
};

}  // namespace engine

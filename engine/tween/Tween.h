#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "engine/base/InlineFunction.h"
#include "engine/base/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Motion.h"

namespace engine {

class TweenSystem;

// One motion of one target over time. Owned by TweenSystem; configure it right after creation.
// The reference stays valid until the end of the Advance in which the tween ends (completed,
// killed, or its target gone), so it must not be kept across frames.
class Tween {
 public:
  // Only the tween system makes tweens.
  class Key {
    friend class TweenSystem;
    Key() = default;
  };
  using Callback = InlineFunction<void()>;
  // The room a motion has inside its tween: a tween and its motion are one piece of memory,
  // kept by the tween system and used again by later tweens.
  static constexpr std::size_t kMotionRoom = 160;

  Tween(Key) {}
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;
  ~Tween() { EndMotion(); }

  // Seconds to wait before the start values are read and the motion begins (bad values: 0).
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // Round written positions to whole units.
  Tween& SetSnapping(bool snap);
  // Keeps playing while the engine is paused (a fade of the pause screen itself); other
  // tweens stand still during a pause and go on from where they stood.
  Tween& SetIgnoresPause(bool ignores = true);
  // Runs once, after the end value has been written; never for a killed tween or a dead target.
  Tween& OnComplete(Callback callback);
  // True while waiting out its delay or playing; false once it completed, was killed or lost
  // its target.
  bool active() const;

 private:
  friend class TweenSystem;
  enum class State {
    Running,
    Completing,  // end value written this pass, completion callback still to run
    Done,
    Killed
  };

  // Sets the tween up afresh for `target`, with the motion M made from `args`. A negative or
  // non-finite duration counts as 0: the tween ends at its first step.
  template <class M, class... Args>
  void Start(LifeWatch life, const void* target, float duration, Args&&... args) {
    static_assert(std::is_base_of_v<Motion, M> && sizeof(M) <= kMotionRoom &&
                  alignof(M) <= alignof(std::max_align_t));
    Reset(std::move(life), target, duration);
    motion_ = ::new (static_cast<void*>(motionRoom_)) M(std::forward<Args>(args)...);
  }
  // Lets go of the target, the motion and the callback, so the kept tween holds nothing.
  void Retire();
  void Reset(LifeWatch life, const void* target, float duration);
  void EndMotion();
  bool alive() const { return life_.alive(); }
  bool Targets(const void* target) const { return target_ == target && alive(); }
  // Advances by dt seconds; true when the tween reached its end in this step.
  bool Step(double dt);

  LifeWatch life_;                // the target's: read as dead once the target is destroyed
  const void* target_ = nullptr;  // identity for Kill, compared only while alive
  Motion* motion_ = nullptr;      // made in motionRoom_
  alignas(std::max_align_t) unsigned char motionRoom_[kMotionRoom];
  Callback onComplete_;
  double duration_ = 0.0;
  double delay_ = 0.0;
  double elapsed_ = 0.0;  // includes the delay
  Ease ease_ = Ease::OutQuad;
  bool snapping_ = false;
  bool ignoresPause_ = false;
  bool begun_ = false;
  State state_ = State::Running;
};

}  // namespace engine

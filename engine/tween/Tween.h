#pragma once

#include <functional>
#include <memory>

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
  // A negative or non-finite duration counts as 0: the tween ends at its first step.
  Tween(Key, std::shared_ptr<Liveness> life, const void* target, float duration,
        std::unique_ptr<Motion> motion);
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Seconds to wait before the start values are read and the motion begins (bad values: 0).
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // Round written positions to whole units.
  Tween& SetSnapping(bool snap);
  // Keeps playing while the engine is paused (a fade of the pause screen itself); other
  // tweens stand still during a pause and go on from where they stood.
  Tween& SetIgnoresPause(bool ignores = true);
  // Runs once, after the end value has been written; never for a killed tween or a dead target.
  Tween& OnComplete(std::function<void()> callback);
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

  bool alive() const { return life_->alive; }
  bool Targets(const void* target) const { return target_ == target && alive(); }
  // Advances by dt seconds; true when the tween reached its end in this step.
  bool Step(double dt);

  std::shared_ptr<Liveness> life_;  // the target's: read as dead once the target is destroyed
  const void* target_;              // identity for Kill, compared only while alive
  std::unique_ptr<Motion> motion_;
  std::function<void()> onComplete_;
  double duration_;
  double delay_ = 0.0;
  double elapsed_ = 0.0;  // includes the delay
  Ease ease_ = Ease::OutQuad;
  bool snapping_ = false;
  bool ignoresPause_ = false;
  bool begun_ = false;
  State state_ = State::Running;
};

}  // namespace engine

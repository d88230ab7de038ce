/*
 * Carries one reusable tween from its delay through its motion to completion. Reset clears the old
 * run and leaves no motion, so one must be in place before Step gets past the delay. Step then
 * calls Begin once, Apply while time remains, and End, and returns true without calling
 * onComplete_ itself.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Frame times add up with rounding: a 0.5 s tween stepped by 1/60 ends on its 30th frame.
constexpr double kTolerance = 1e-6;

// Negative, infinite and NaN times become 0; a zero duration goes from Begin straight to End.
double NonNegative(float seconds) {
  return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0;
}

}  // namespace

void Tween::Reset(LifeWatch life, const void* target, float duration) {
  EndMotion();
  life_ = std::move(life);
  target_ = target;
  onComplete_ = nullptr;
  duration_ = NonNegative(duration);
  delay_ = 0.0;
  elapsed_ = 0.0;
  ease_ = Ease::OutQuad;
  snapping_ = false;
  ignoresPause_ = false;
  begun_ = false;
  state_ = State::Running;
}

void Tween::EndMotion() {
  // Destroys the motion in place without freeing its memory; clearing the pointer prevents a
  // second destruction.
  if (motion_) motion_->~Motion();
  motion_ = nullptr;
}

void Tween::Retire() {
  EndMotion();
  onComplete_ = nullptr;
  life_.reset();
  target_ = nullptr;
}

Tween& Tween::SetDelay(float seconds) {
  delay_ = NonNegative(seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetSnapping(bool snap) {
  snapping_ = snap;
  return *this;
}

Tween& Tween::SetIgnoresPause(bool ignores) {
  ignoresPause_ = ignores;
  return *this;
}

Tween& Tween::OnComplete(Callback callback) {
  onComplete_ = std::move(callback);
  return *this;
}

bool Tween::active() const {
  return state_ == State::Running && alive();
}

bool Tween::Step(double dt) {
  elapsed_ += dt;
  if (elapsed_ + kTolerance < delay_) return false;
  if (!begun_) {
    begun_ = true;
    motion_->Begin();
  }
  // Time past the delay counts: delay 0.5 in steps of 0.2 starts at 0.6 with 0.1 already run.
  const double local = std::max(0.0, elapsed_ - delay_);
  if (local + kTolerance >= duration_) {
    motion_->End(snapping_);
    // A generic tween's apply may have killed its own tween while writing the end value.
    if (state_ == State::Running) state_ = State::Completing;
    return true;
  }
  // No division by zero: a zero duration has already returned above.
  const float linear = static_cast<float>(local / duration_);
  motion_->Apply({Evaluate(ease_, linear), linear, snapping_});
  return false;
}

}  // namespace engine

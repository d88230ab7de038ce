#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/TransformMotions.h"

namespace engine {

namespace {

// Hands the eased progress to a caller's function (fades, sizes, delayed calls).
class FunctionMotion final : public Motion {
 public:
  explicit FunctionMotion(TweenSystem::Apply apply) : apply_(std::move(apply)) {}
  void Begin() override {}
  void Apply(const Progress& progress) override {
    if (apply_) apply_(progress.eased);
  }
  void End(bool) override {
    if (apply_) apply_(1.0f);
  }

 private:
  TweenSystem::Apply apply_;
};

// Swings or shake points in the time: `perSecond` of them per second, at least one.
int CountOver(int perSecond, float duration) {
  if (!std::isfinite(duration) || duration <= 0.0f || perSecond <= 0) return 1;
  // Far more than any frame rate can show; keeps the count small for absurd durations.
  constexpr double kMost = 10000.0;
  const double count = std::min(kMost, static_cast<double>(perSecond) * duration);
  return std::max(1, static_cast<int>(std::lround(count)));
}

// Clears a flag when leaving scope, also when a callback throws.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;
  ~FlagGuard() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

TweenSystem::TweenSystem(Random& random) : random_(&random) {
  // The tweens of a landing and its labels at once, made with the engine: the first jumps of
  // a launch then take kept ones like every later jump.
  constexpr size_t kTweensAtOnce = 32;
  tweens_.reserve(kTweensAtOnce);
  spare_.reserve(kTweensAtOnce);
  for (size_t i = 0; i < kTweensAtOnce; ++i)
    spare_.push_back(std::make_unique<Tween>(Tween::Key{}));
}

void TweenSystem::Advance(float dt, bool paused) {
  if (advancing_) return;
  const FlagGuard guard(advancing_);
  const double step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0;
  using State = Tween::State;

  // Only the tweens that exist now take part; those created meanwhile wait for the next frame.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween& tween = *tweens_[i];
    if (tween.state_ != State::Running || (paused && !tween.ignoresPause_)) continue;
    if (!tween.alive()) {
      tween.state_ = State::Done;
      continue;
    }
    tween.Step(step);
  }
  for (size_t i = 0; i < count; ++i) {
    Tween& tween = *tweens_[i];
    if (tween.state_ != State::Completing) continue;
    tween.state_ = State::Done;
    // An earlier callback may have killed this tween (then it is no longer Completing) or
    // destroyed its target with a scene load.
    if (tween.alive() && tween.onComplete_) tween.onComplete_();
  }
  // Ended tweens are kept for later ones; the rest close up in creation order.
  size_t kept = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    std::unique_ptr<Tween>& tween = tweens_[i];
    if (tween->state_ == State::Running && tween->alive()) {
      if (kept != i) tweens_[kept] = std::move(tween);
      ++kept;
      continue;
    }
    tween->Retire();
    spare_.push_back(std::move(tween));
  }
  tweens_.resize(kept);
}

Tween& TweenSystem::Move(Transform& t, glm::vec3 worldTo, float duration) {
  return Add<MoveMotion>(t.life(), &t, duration, t, worldTo);
}

Tween& TweenSystem::LocalMove(Transform& t, glm::vec3 localTo, float duration) {
  return Add<LocalMoveMotion>(t.life(), &t, duration, t, localTo, glm::bvec3(true));
}

Tween& TweenSystem::LocalMoveX(Transform& t, float to, float duration) {
  return Add<LocalMoveMotion>(t.life(), &t, duration, t, glm::vec3(to, 0.0f, 0.0f),
                              glm::bvec3(true, false, false));
}

Tween& TweenSystem::LocalMoveY(Transform& t, float to, float duration) {
  return Add<LocalMoveMotion>(t.life(), &t, duration, t, glm::vec3(0.0f, to, 0.0f),
                              glm::bvec3(false, true, false));
}

Tween& TweenSystem::LocalMoveZ(Transform& t, float to, float duration) {
  return Add<LocalMoveMotion>(t.life(), &t, duration, t, glm::vec3(0.0f, 0.0f, to),
                              glm::bvec3(false, false, true));
}

Tween& TweenSystem::Scale(Transform& t, glm::vec3 localScaleTo, float duration) {
  return Add<ScaleMotion>(t.life(), &t, duration, t, localScaleTo);
}

Tween& TweenSystem::PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato,
                               float elasticity) {
  return Add<PunchScaleMotion>(t.life(), &t, duration, t, punch, CountOver(vibrato, duration),
                               elasticity);
}

Tween& TweenSystem::ShakePosition(Transform& t, float duration, float strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
  return Add<ShakeMotion>(t.life(), &t, duration, t, *random_, strength,
                          CountOver(vibrato, duration), randomness, fadeOut)
      .SetSnapping(snapping);
}

Tween& TweenSystem::LocalRotateAdd(Transform& t, glm::vec3 eulerDegrees, float duration) {
  return Add<LocalRotateAddMotion>(t.life(), &t, duration, t, eulerDegrees);
}

Tween& TweenSystem::Jump(Transform& t, glm::vec3 to, float power, int numJumps, float duration) {
  return Add<JumpMotion>(t.life(), &t, duration, t, to, power, numJumps);
}

Tween& TweenSystem::To(const Object& target, float duration, Apply apply) {
  return Add<FunctionMotion>(target.life(), &target, duration, std::move(apply));
}

Tween& TweenSystem::To(Transform& target, float duration, Apply apply) {
  return Add<FunctionMotion>(target.life(), &target, duration, std::move(apply));
}

Tween& TweenSystem::DelayedCall(const Object& owner, float seconds, Tween::Callback callback) {
  return Add<FunctionMotion>(owner.life(), &owner, seconds, nullptr)
      .OnComplete(std::move(callback));
}

int TweenSystem::Kill(const Transform& target) {
  return KillTarget(&target);
}

int TweenSystem::Kill(const Object& target) {
  return KillTarget(&target);
}

int TweenSystem::KillTarget(const void* target) {
  int stopped = 0;
  for (const std::unique_ptr<Tween>& tween : tweens_) {
    const bool running =
        tween->state_ == Tween::State::Running || tween->state_ == Tween::State::Completing;
    if (!running || !tween->Targets(target)) continue;
    tween->state_ = Tween::State::Killed;
    ++stopped;
  }
  return stopped;
}

bool TweenSystem::anyAdvancing(bool paused) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [paused](const std::unique_ptr<Tween>& t) {
    return t->active() && (!paused || t->ignoresPause_);
  });
}

size_t TweenSystem::activeCount() const {
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(),
                    [](const std::unique_ptr<Tween>& tween) { return tween->active(); }));
}

}  // namespace engine

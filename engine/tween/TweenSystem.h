#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

// Every running tween of the engine. A tween reads its start value when it starts (after its
// delay), writes its target through the Transform setters, and stops silently (no callback)
// once its target is destroyed. Each frame all tweens advance in creation order, then the
// completion callbacks of those that ended run, also in creation order. Tweens created while
// callbacks run start advancing on the next frame.
class TweenSystem {
 public:
  // Shakes draw their offsets from the engine's random source, so a seed replays them.
  explicit TweenSystem(Random& random);
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // Frame step 6: advances every tween by dt seconds, then runs the completion callbacks.
  // While `paused`, only the tweens set to ignore a pause advance. Called again from inside
  // a callback, it does nothing.
  void Advance(float dt, bool paused = false);

  Tween& Move(Transform& t, glm::vec3 worldTo, float duration);
  Tween& LocalMove(Transform& t, glm::vec3 localTo, float duration);
  // Moves along one local axis; the other two stay free for other tweens or code.
  Tween& LocalMoveX(Transform& t, float to, float duration);
  Tween& LocalMoveY(Transform& t, float to, float duration);
  Tween& LocalMoveZ(Transform& t, float to, float duration);
  Tween& Scale(Transform& t, glm::vec3 localScaleTo, float duration);
  // Swings the local scale about its start value, first toward start + punch, `vibrato` half
  // swings per second, dying out; ends exactly at the start. Swings below the start are
  // `elasticity` (0..1) times as large as those above.
  Tween& PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);
  // Random offsets of the start local position of up to `strength`, `vibrato` per second,
  // each turned up to `randomness` degrees away from straight back, fading out; ends exactly
  // at the start.
  Tween& ShakePosition(Transform& t, float duration, float strength = 1.0f, int vibrato = 10,
                       float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
  // Adds `eulerDegrees` in total about the object's own local axes over the duration
  // ((360, 0, 0) is one full turn about local x).
  Tween& LocalRotateAdd(Transform& t, glm::vec3 eulerDegrees, float duration);
  // World-space arc: a straight move from the start to `to` with the tween's ease, plus a
  // height offset that rises by `power` and falls back `numJumps` times (a parabola per jump
  // over equal slices of the time, peaking exactly `power` above the straight line at each
  // jump's mid time). Ends exactly at `to`.
  Tween& Jump(Transform& t, glm::vec3 to, float power, int numJumps, float duration);
  // Generic tween: `apply(easedT)` runs each frame with the eased progress, first on the
  // frame the tween starts (so it may read its start value then) and last with exactly 1.
  // `target` is what Kill and the liveness check refer to.
  using Apply = InlineFunction<void(float)>;
  Tween& To(const Object& target, float duration, Apply apply);
  Tween& To(Transform& target, float duration, Apply apply);
  // Runs `callback` after `seconds`, unless `owner` is gone by then or Kill(owner) ran.
  Tween& DelayedCall(const Object& owner, float seconds, Tween::Callback callback);

  // Stops every tween of the target without completing it (no callback, the value stays
  // where it stood). Answers how many were stopped. Targets are told apart exactly: killing
  // a GameObject leaves the tweens of its transform running.
  int Kill(const Transform& target);
  int Kill(const Object& target);

  // Tweens waiting out their delay or playing.
  size_t activeCount() const;
  // Whether the next Advance would move a tween: any active one, or while `paused` one set
  // to ignore a pause.
  bool anyAdvancing(bool paused) const;

 private:
  template <class M, class... Args>
  Tween& Add(const LifeWatch& life, const void* target, float duration, Args&&... args) {
    std::unique_ptr<Tween> tween;
    if (spare_.empty()) {
      tween = std::make_unique<Tween>(Tween::Key{});
    } else {
      tween = std::move(spare_.back());
      spare_.pop_back();
    }
    tween->Start<M>(life, target, duration, std::forward<Args>(args)...);
    tweens_.push_back(std::move(tween));
    return *tweens_.back();
  }
  int KillTarget(const void* target);

  Random* random_;
  std::vector<std::unique_ptr<Tween>> tweens_;  // creation order
  // Tweens that ended, kept for later ones: a frame that starts a jump makes nothing new.
  std::vector<std::unique_ptr<Tween>> spare_;
  bool advancing_ = false;
};

}  // namespace engine

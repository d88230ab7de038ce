#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Random.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Motion.h"

namespace engine {

// The motions of a transform that the tween system offers. Each writes through the Transform
// setters, so the physics mirror sees the move.

// Straight move of the world position.
class MoveMotion final : public Motion {
 public:
  MoveMotion(Transform& target, glm::vec3 to) : target_(&target), to_(to) {}
  void Begin() override;
  void Apply(const Progress& progress) override;
  void End(bool snapping) override;

 private:
  Transform* target_;
  glm::vec3 from_{0.0f};
  glm::vec3 to_;
};

// Straight move of the local position along the axes set in `axes`; the other axes keep
// whatever they hold each frame, so moves along different axes can run side by side.
class LocalMoveMotion final : public Motion {
 public:
  LocalMoveMotion(Transform& target, glm::vec3 to, glm::bvec3 axes)
      : target_(&target), to_(to), axes_(axes) {}
  void Begin() override;
  void Apply(const Progress& progress) override;
  void End(bool snapping) override;

 private:
  void Write(const glm::vec3& value, bool snapping);

  Transform* target_;
  glm::vec3 from_{0.0f};
  glm::vec3 to_;
  glm::bvec3 axes_;
};

// Straight change of the local scale (never snapped).
class ScaleMotion final : public Motion {
 public:
  ScaleMotion(Transform& target, glm::vec3 to) : target_(&target), to_(to) {}
  void Begin() override;
  void Apply(const Progress& progress) override;
  void End(bool snapping) override;

 private:
  Transform* target_;
  glm::vec3 from_{1.0f};
  glm::vec3 to_;
};

// The local scale swings about its start value, first toward start + punch, in `swings`
// half swings whose size falls linearly to nothing. Swings below the start value are scaled
// by `elasticity` (0: never below the start, 1: as far below as above).
class PunchScaleMotion final : public Motion {
 public:
  PunchScaleMotion(Transform& target, glm::vec3 punch, int swings, float elasticity);
  void Begin() override;
  void Apply(const Progress& progress) override;
  void End(bool snapping) override;

 private:
  Transform* target_;
  glm::vec3 from_{1.0f};
  glm::vec3 punch_;
  int swings_;
  float elasticity_;
};

// The local position visits `points` random offsets from its start, one after another in
// straight lines, then returns to the start. Each offset points roughly against the one
// before it (turned away by up to `randomness` degrees) and is `strength` long, or shorter
// and shorter toward the end when fading out. The offsets are drawn when the shake starts.
class ShakeMotion final : public Motion {
 public:
  ShakeMotion(Transform& target, Random& random, float strength, int points, float randomness,
              bool fadeOut);
  void Begin() override;
  void Apply(const Progress& progress) override;
  void End(bool snapping) override;

 private:
  glm::vec3 RandomDirection();

  Transform* target_;
  Random* random_;
  float strength_;
  int points_;
  float randomness_;
  bool fadeOut_;
  glm::vec3 from_{0.0f};
  std::vector<glm::vec3> offsets_;  // the start (zero), each offset, the start again
};

// Turns the local rotation by a total of `eulerDegrees` about the object's own axes. Only the
// change since the last frame is applied, so other turns of the object (a spin component)
// add up with it, and angles beyond 180 degrees keep their meaning.
class LocalRotateAddMotion final : public Motion {
 public:
  LocalRotateAddMotion(Transform& target, glm::vec3 eulerDegrees)
      : target_(&target), euler_(eulerDegrees) {}
  void Begin() override;
  void Apply(const Progress& progress) override;
  void End(bool snapping) override;

 private:
  void TurnTo(float eased);

  Transform* target_;
  glm::vec3 euler_;
  glm::quat applied_{1.0f, 0.0f, 0.0f, 0.0f};  // the part of the turn already applied
};

// World-space arc: a straight eased move from start to `to`, plus a height that rises by
// `power` and falls back `jumps` times, one parabola per jump in equal slices of the time.
class JumpMotion final : public Motion {
 public:
  JumpMotion(Transform& target, glm::vec3 to, float power, int jumps)
      : target_(&target), to_(to), power_(power), jumps_(jumps < 1 ? 1 : jumps) {}
  void Begin() override;
  void Apply(const Progress& progress) override;
  void End(bool snapping) override;

 private:
  Transform* target_;
  glm::vec3 from_{0.0f};
  glm::vec3 to_;
  float power_;
  int jumps_;
};

}  // namespace engine

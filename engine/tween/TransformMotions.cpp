/*
 * Drives a transform's position, scale or rotation from a tween's progress. Begin captures the
 * starting state and must run before Apply; a shake has no offsets to read until then. Most
 * motions work out each frame from that start, so rounding does not build up, while the added
 * rotation applies only differences to the live value. End writes the final state without relying
 * on the last Apply.
 */
#include "engine/tween/TransformMotions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

glm::vec3 Snapped(glm::vec3 v, bool snapping) {
  // Rounds only the value being written; the motions keep their unrounded start, so slow moves
  // still advance under snapping.
  return snapping ? glm::round(v) : v;
}

// Swinging motions read their curve only inside the time, even under an overshooting ease.
float Clamped(float eased) {
  return std::clamp(eased, 0.0f, 1.0f);
}

}  // namespace

void MoveMotion::Begin() {
  from_ = target_->position();
}

void MoveMotion::Apply(const Progress& progress) {
  // mix extrapolates, so an overshooting ease passes the target: from 0 to 10, eased 1.1 writes
  // 11.
  target_->set_position(Snapped(glm::mix(from_, to_, progress.eased), progress.snapping));
}

void MoveMotion::End(bool snapping) {
  target_->set_position(Snapped(to_, snapping));
}

void LocalMoveMotion::Begin() {
  from_ = target_->localPosition();
}

void LocalMoveMotion::Write(const glm::vec3& value, bool snapping) {
  // Starts from the current position so that unselected axes are written back as they are, not as
  // they were at Begin.
  glm::vec3 position = target_->localPosition();
  for (int axis = 0; axis < 3; ++axis) {
    if (axes_[axis]) position[axis] = snapping ? std::round(value[axis]) : value[axis];
  }
  target_->set_localPosition(position);
}

void LocalMoveMotion::Apply(const Progress& progress) {
  Write(glm::mix(from_, to_, progress.eased), progress.snapping);
}

void LocalMoveMotion::End(bool snapping) {
  Write(to_, snapping);
}

void ScaleMotion::Begin() {
  from_ = target_->localScale();
}

void ScaleMotion::Apply(const Progress& progress) {
  target_->set_localScale(glm::mix(from_, to_, progress.eased));
}

void ScaleMotion::End(bool) {
  target_->set_localScale(to_);
}

PunchScaleMotion::PunchScaleMotion(Transform& target, glm::vec3 punch, int swings, float elasticity)
    : target_(&target),
      punch_(punch),
      swings_(std::max(1, swings)),
      elasticity_(std::clamp(elasticity, 0.0f, 1.0f)) {}

void PunchScaleMotion::Begin() {
  from_ = target_->localScale();
}

void PunchScaleMotion::Apply(const Progress& progress) {
  const float p = Clamped(progress.eased);
  // One half sine per swing, shrunk by 1 - p. With 2 swings and elasticity 0.5, p 0.25 adds 0.75
  // of the punch and p 0.75 takes away 0.125 of it.
  float swing = std::sin(std::numbers::pi_v<float> * static_cast<float>(swings_) * p);
  if (swing < 0.0f) swing *= elasticity_;
  target_->set_localScale(from_ + punch_ * (swing * (1.0f - p)));
}

void PunchScaleMotion::End(bool) {
  target_->set_localScale(from_);
}

// Non-finite values are replaced before use because clamp would let NaN through. At least one
// point is kept, and randomness 0 makes each offset point straight back.
ShakeMotion::ShakeMotion(Transform& target, Random& random, float strength, int points,
                         float randomness, bool fadeOut)
    : target_(&target),
      random_(&random),
      strength_(std::isfinite(strength) ? std::abs(strength) : 0.0f),
      points_(std::max(1, points)),
      randomness_(std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 0.0f),
      fadeOut_(fadeOut) {}

glm::vec3 ShakeMotion::RandomDirection() {
  // Uniform on the sphere: uniform height, uniform angle around.
  const float z = random_->Range(-1.0f, 1.0f);
  const float angle = random_->Range(0.0f, 2.0f * std::numbers::pi_v<float>);
  // Radius of the sphere's circle at height z; max keeps rounding from handing sqrt a negative
  // number.
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

void ShakeMotion::Begin() {
  from_ = target_->localPosition();
  offsets_.assign(1, glm::vec3(0.0f));
  glm::vec3 direction = RandomDirection();
  for (int i = 0; i < points_; ++i) {
    if (i > 0) {
      // Back the other way, turned about a random axis across the line of the last offset.
      const glm::vec3 back = -direction;
      glm::vec3 axis = glm::cross(back, RandomDirection());
      // A random direction almost in line with back gives no usable axis. The y axis is tried
      // next, then x, which lies across back when back runs along y; normalizing a zero vector
      // would spoil the direction.
      if (glm::length(axis) < 1e-4f) axis = glm::cross(back, glm::vec3(0.0f, 1.0f, 0.0f));
      if (glm::length(axis) < 1e-4f) axis = glm::vec3(1.0f, 0.0f, 0.0f);
      const float turn = glm::radians(random_->Range(0.0f, randomness_));
      direction = glm::normalize(glm::angleAxis(turn, glm::normalize(axis)) * back);
    }
    // With 4 points the sizes are 1, 0.75, 0.5 and 0.25 of the strength; the zero entry added last
    // brings it home.
    const float fade = fadeOut_ ? 1.0f - static_cast<float>(i) / static_cast<float>(points_) : 1.0f;
    offsets_.push_back(direction * (strength_ * fade));
  }
  offsets_.push_back(glm::vec3(0.0f));
}

void ShakeMotion::Apply(const Progress& progress) {
  const size_t segments = offsets_.size() - 1;
  const float along = Clamped(progress.eased) * static_cast<float>(segments);
  // With 3 points there are 4 segments: eased 0.6 gives 2.4, 40% of the way from offset 2 to 3.
  // The limit keeps i + 1 inside the list when eased reaches 1.
  const size_t i = std::min(static_cast<size_t>(along), segments - 1);
  const glm::vec3 offset = glm::mix(offsets_[i], offsets_[i + 1], along - static_cast<float>(i));
  target_->set_localPosition(Snapped(from_ + offset, progress.snapping));
}

void ShakeMotion::End(bool snapping) {
  target_->set_localPosition(Snapped(from_, snapping));
}

void LocalRotateAddMotion::Begin() {
  applied_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void LocalRotateAddMotion::TurnTo(float eased) {
  // Scaling the angles before conversion keeps whole turns. For 90 degrees about y, going from
  // eased 0.5 to 0.75 applies 22.5 more; an ease that falls back turns it back.
  const glm::quat wanted = EulerToQuat(euler_ * eased);
  const glm::quat delta = glm::inverse(applied_) * wanted;
  target_->set_localRotation(target_->localRotation() * delta);
  applied_ = wanted;
}

void LocalRotateAddMotion::Apply(const Progress& progress) {
  TurnTo(progress.eased);
}

void LocalRotateAddMotion::End(bool) {
  TurnTo(1.0f);
}

void JumpMotion::Begin() {
  from_ = target_->position();
}

void JumpMotion::Apply(const Progress& progress) {
  glm::vec3 position = glm::mix(from_, to_, progress.eased);
  // Height follows linear time, not the ease. With 2 jumps, linear 0.25 gives phase 0.5, the first
  // peak, where 4 * 0.5 * 0.5 makes the height exactly power_.
  const float along = progress.linear * static_cast<float>(jumps_);
  const float phase = along - std::floor(along);
  position.y += power_ * 4.0f * phase * (1.0f - phase);
  target_->set_position(Snapped(position, progress.snapping));
}

void JumpMotion::End(bool snapping) {
  target_->set_position(Snapped(to_, snapping));
}

}  // namespace engine

/*
 * Places objects relative to their parents and converts between Euler degrees and quaternions.
 * World values are worked out on each call by recursing up the parent links, so nothing cached
 * goes stale when an ancestor moves. World setters convert into the parent's space and go through
 * the local setters, which raise this transform's version but not its children's. SetParent
 * changes both ends of a link together.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace engine {

glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 QuatToEuler(const glm::quat& q) {
  // Inverse of EulerToQuat (R = Ry * Rx * Rz), answered in 0..360 degrees.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // x from its sine and cosine, not asin alone, which loses precision near a quarter turn.
  const float sx = -m[2][1];
  // The root drops the sign of cos x, so x lands in -90..90 before wrapping: (120, 0, 0) comes
  // back as (60, 180, 180), the same rotation.
  const float cx = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
  const float x = std::atan2(sx, cx);
  float y, z;
  if (cx > 1e-6f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x a quarter turn up or down, y and z turn about one line and only their combination
    // survives. z becomes 0 and y takes it all: (90, 30, 10) reads as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    // Rounding noise just under a full turn reads as 0: -0.0001 becomes 359.9999, then 0.
    return w >= 359.9995f ? 0.0f : w;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

const std::shared_ptr<Liveness>& Transform::lifeToken() const {
  return owner_->lifeToken();
}

Transform* Transform::GetChild(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* child : children_) {
    if (child->gameObject().name() == name) return child;
  }
  return nullptr;
}

size_t Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // The walk starts at newParent itself, so an object cannot become its own parent either.
  for (Transform* p = newParent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  if (newParent && newParent->gameObject().scene().live() != owner_->scene().live()) {
    // Templates enter play only as copies (Engine::Instantiate), and never the reverse.
    owner_->scene().host().log().Print("engine: \"", owner_->name(), "\" cannot be put under \"",
                                       newParent->gameObject().name(),
                                       "\": one is in play and the other a template");
    return;
  }
  // Must be read before the links change, while it still goes through the old parent.
  const glm::mat4 world = localToWorldMatrix();
  owner_->ReparentInScenes(newParent);
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    // World is parent times local, so the parent's inverse recovers local: world x 5 under an
    // unturned, unscaled parent at x 3 gives 2.
    const glm::mat4 local = parent_ ? glm::inverse(parent_->localToWorldMatrix()) * world : world;
    localPosition_ = glm::vec3(local[3]);
    localScale_ = {glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])),
                   glm::length(glm::vec3(local[2]))};
    glm::mat3 rot(glm::vec3(local[0]) / localScale_.x, glm::vec3(local[1]) / localScale_.y,
                  glm::vec3(local[2]) / localScale_.z);
    localRotation_ = glm::normalize(glm::quat_cast(rot));
  }
  // Needed even if the local values stay as they were, since a new parent can move the object in
  // the world.
  Touch();
  owner_->OnHierarchyChanged();
}

void Transform::set_localPosition(const glm::vec3& v) {
  localPosition_ = v;
  Touch();
}

void Transform::set_localRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  Touch();
}

void Transform::set_localScale(const glm::vec3& v) {
  localScale_ = v;
  Touch();
}

glm::mat4 Transform::localMatrix() const {
  // Applied to a point from right to left: scale, turn, then move. With scale 2, a 90 degree turn
  // about y and position (0, 0, 5), (1, 0, 0) goes to (2, 0, 0), (0, 0, -2), then (0, 0, 3).
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
  return parent_ ? parent_->localToWorldMatrix() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::set_position(const glm::vec3& world) {
  set_localPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::set_rotation(const glm::quat& world) {
  set_localRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(world, 1.0f));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  set_localRotation(localRotation_ * EulerToQuat(eulerDegrees));
}

}  // namespace engine

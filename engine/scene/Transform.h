#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Ref.h"

namespace engine {

class GameObject;

// Rotation from Euler angles in degrees, applied about z, then x, then y (the usual order
// of 3D editors, so (360, 0, 0) is one full turn about x).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

// Placement of a scene object: always present, one per object. Local values are relative to
// the parent; world values are computed on demand from the chain of parents.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }
  const std::shared_ptr<Liveness>& lifeToken() const;
  LifeWatch life() const { return LifeWatch(lifeToken()); }

  // Hierarchy. A parent change keeps the world placement unless told otherwise. A parent
  // under this transform (a cycle) is ignored; one across the line between play and the
  // template stores is refused with a log line. The object moves to its new parent's scene.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const;
  Transform* Find(std::string_view name) const;  // direct children only
  const std::vector<Transform*>& children() const { return children_; }
  // Room for this many children, for a parent whose children come and go in play (a chain of
  // blocks), made ahead so that a new high of them makes nothing on the heap.
  void ReserveChildren(size_t count) { children_.reserve(count); }
  size_t GetSiblingIndex() const;

  const glm::vec3& localPosition() const { return localPosition_; }
  void set_localPosition(const glm::vec3& v);
  const glm::quat& localRotation() const { return localRotation_; }
  void set_localRotation(const glm::quat& q);
  glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void set_localEulerAngles(const glm::vec3& degrees) { set_localRotation(EulerToQuat(degrees)); }
  const glm::vec3& localScale() const { return localScale_; }
  void set_localScale(const glm::vec3& v);

  glm::vec3 position() const;
  void set_position(const glm::vec3& world);
  glm::quat rotation() const;
  void set_rotation(const glm::quat& world);
  glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void set_eulerAngles(const glm::vec3& degrees) { set_rotation(EulerToQuat(degrees)); }
  glm::vec3 lossyScale() const;

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

  // Adds a rotation about the object's own axes.
  void Rotate(const glm::vec3& eulerDegrees);

  // Grows on every change of this transform's local values; lets mirrors (physics) notice moves.
  uint64_t version() const { return version_; }

 private:
  friend class GameObject;
  friend class Engine;
  void Touch() { ++version_; }

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  uint64_t version_ = 0;
};

}  // namespace engine

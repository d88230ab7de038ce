#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// The solid a collider covers once its object's world scale is applied, in the collider's own
// frame (centred on `center`, axes of the object).
struct ColliderShape {
  enum class Kind { Box, Cylinder, Sphere, Capsule };
  Kind kind = Kind::Box;
  // Box: half of each side. Cylinder and capsule: (radius, half the full height, radius); the
  // capsule's height includes its caps. Sphere: the radius on every axis.
  glm::vec3 halfExtents{0.5f};

  bool operator==(const ColliderShape&) const = default;
};

// A shape that rays meet and bodies rest on, or, as a trigger, a region whose entry is reported.
// It is in the physics world only while it is enabled on an active object. On an object with a
// Rigidbody it belongs to that body and moves with it; elsewhere it follows its object.
// Enable and disable it with set_enabled(); the hit object is gameObject() (tag and name).
class Collider : public Component {
 public:
  glm::vec3 center{0.0f};  // in the object's local frame
  bool isTrigger = false;

  // The shape this collider stands for when its object has the world scale `scale`.
  virtual ColliderShape ScaledShape(glm::vec3 scale) const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

class BoxCollider : public Behaviour<BoxCollider, Collider> {
 public:
  glm::vec3 size{1.0f};
  ColliderShape ScaledShape(glm::vec3 scale) const override;
};

// Upright: its axis is the object's y axis. A non-uniform x/z scale widens it to the larger one.
class CylinderCollider : public Behaviour<CylinderCollider, Collider> {
 public:
  float radius = 0.5f;
  float height = 1.0f;
  ColliderShape ScaledShape(glm::vec3 scale) const override;
};

// A non-uniform scale makes it as large as the largest axis.
class SphereCollider : public Behaviour<SphereCollider, Collider> {
 public:
  float radius = 0.5f;
  ColliderShape ScaledShape(glm::vec3 scale) const override;
};

// Upright; `height` runs from the bottom of the lower cap to the top of the upper one, and a
// height below the diameter leaves a sphere.
class CapsuleCollider : public Behaviour<CapsuleCollider, Collider> {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  ColliderShape ScaledShape(glm::vec3 scale) const override;
};

}  // namespace engine

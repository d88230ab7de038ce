/*
 * Enters colliders into the host's PhysicsWorld while they are enabled, and turns their sizes and
 * a scale into half extents. Negative sizes and scales count by magnitude, so a mirrored object
 * keeps a valid shape.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneHost.h"

namespace engine {

namespace {

float Widest(float a, float b) {
  return std::max(std::abs(a), std::abs(b));
}

}  // namespace

void Collider::OnEnable() {
  // A host that gives no PhysicsWorld is accepted: the collider then simply joins nothing.
  if (auto* physics = host().service<PhysicsWorld>()) physics->Add(*this);
}

void Collider::OnDisable() {
  if (auto* physics = host().service<PhysicsWorld>()) physics->Remove(*this);
}

// A collider is normally disabled before it is destroyed; leaving twice is harmless.
void Collider::OnDestroy() {
  if (auto* physics = host().service<PhysicsWorld>()) physics->Remove(*this);
}

ColliderShape BoxCollider::ScaledShape(glm::vec3 scale) const {
  // A size of 2 scaled by -3 gives a half extent of 3.
  return {ColliderShape::Kind::Box, glm::abs(size * scale) * 0.5f};
}

ColliderShape CylinderCollider::ScaledShape(glm::vec3 scale) const {
  // The wider of x and z sets the radius, so the section stays round under uneven scale: radius
  // 0.5 with x 2 and z 3 gives 1.5.
  const float r = std::abs(radius) * Widest(scale.x, scale.z);
  return {ColliderShape::Kind::Cylinder, {r, std::abs(height * scale.y) * 0.5f, r}};
}

ColliderShape SphereCollider::ScaledShape(glm::vec3 scale) const {
  // The largest of the three axes wins, so a sphere stays a sphere: radius 0.5 scaled by (1, 2, 3)
  // gives 1.5.
  const float r = std::abs(radius) * std::max(Widest(scale.x, scale.y), std::abs(scale.z));
  return {ColliderShape::Kind::Sphere, glm::vec3(r)};
}

ColliderShape CapsuleCollider::ScaledShape(glm::vec3 scale) const {
  const float r = std::abs(radius) * Widest(scale.x, scale.z);
  return {ColliderShape::Kind::Capsule, {r, std::abs(height * scale.y) * 0.5f, r}};
}

}  // namespace engine

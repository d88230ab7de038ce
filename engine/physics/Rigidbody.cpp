/*
 * Keeps the component's side of a body's motion: setters store values masked by the frozen axes
 * and raise flags, which the physics world's ApplyMotion later carries into the Bullet body and
 * clears.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneHost.h"

namespace engine {

namespace {

float Free(RigidbodyConstraints constraints, RigidbodyConstraints axis) {
  // With FreezePosition (14), testing FreezePositionY (4) leaves 4, so the factor is 0.
  return (constraints & axis) == RigidbodyConstraints::None ? 1.0f : 0.0f;
}

}  // namespace

glm::vec3 FreePositionAxes(RigidbodyConstraints c) {
  using enum RigidbodyConstraints;
  return {Free(c, FreezePositionX), Free(c, FreezePositionY), Free(c, FreezePositionZ)};
}

glm::vec3 FreeRotationAxes(RigidbodyConstraints c) {
  using enum RigidbodyConstraints;
  return {Free(c, FreezeRotationX), Free(c, FreezeRotationY), Free(c, FreezeRotationZ)};
}

void Rigidbody::set_constraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  velocity_ *= FreePositionAxes(constraints);
  angularVelocity_ *= FreeRotationAxes(constraints);
  // velocityChanged_ is left alone, since ApplyMotion scales the body's own velocity by the same
  // factors.
  constraintsChanged_ = true;
}

void Rigidbody::set_velocity(glm::vec3 velocity) {
  // A component dropped here does not return when its axis is freed later.
  velocity_ = velocity * FreePositionAxes(constraints_);
  velocityChanged_ = true;
}

void Rigidbody::OnEnable() {
  if (auto* physics = host().service<PhysicsWorld>()) physics->Add(*this);
}

void Rigidbody::OnDisable() {
  if (auto* physics = host().service<PhysicsWorld>()) physics->Remove(*this);
}

void Rigidbody::OnDestroy() {
  if (auto* physics = host().service<PhysicsWorld>()) physics->Remove(*this);
}

}  // namespace engine

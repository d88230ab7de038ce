#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// Axes that physics may not move or turn a body along (world axes). Teleports by code ignore
// them: a frozen body still goes wherever its transform is set.
enum class RigidbodyConstraints : unsigned {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(unsigned(a) | unsigned(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(unsigned(a) & unsigned(b));
}

// Per world axis: 1 where the constraints leave the body free, 0 where they freeze it.
glm::vec3 FreePositionAxes(RigidbodyConstraints constraints);
glm::vec3 FreeRotationAxes(RigidbodyConstraints constraints);

// Lets physics move the object: gravity, landing, tumbling. Its colliders are those on the same
// object. Bodies never fall asleep: the game has a handful, and a sleeping body would miss a
// block that slides under it.
//
// A body whose transform is set by code (or a tween) is teleported there at the next step with
// its velocity cleared (a velocity set by code since the last step is kept); otherwise physics
// writes its placement back to the transform after each step. A kinematic body is only ever moved
// by code; it pushes others but feels nothing.
class Rigidbody : public Behaviour<Rigidbody> {
 public:
  float mass = 1.0f;  // kilograms; a mass that is not positive is taken as a small one
  bool useGravity = true;
  bool isKinematic = false;

  RigidbodyConstraints constraints() const { return constraints_; }
  // Takes effect at once: motion along newly frozen axes stops.
  void set_constraints(RigidbodyConstraints constraints);

  // World units per second, as of the last physics step (or the last set_velocity).
  glm::vec3 velocity() const { return velocity_; }
  // Components along frozen axes are dropped.
  void set_velocity(glm::vec3 velocity);
  // Radians per second about the world axes.
  glm::vec3 angularVelocity() const { return angularVelocity_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;

  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  // Set by code since the physics world last looked; the body takes them before its next step.
  bool constraintsChanged_ = false;
  bool velocityChanged_ = false;
};

}  // namespace engine

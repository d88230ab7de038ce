#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <cmath>
#include "engine/base/Log.h"

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// A shape squashed flat keeps a sliver, so that rays and bodies still meet it; so does one
// whose size is not a number.
constexpr float kMinExtent = 1e-4f;
constexpr float kDefaultMargin = 0.04f;
constexpr float kMinMass = 1e-3f;

constexpr int kSolidMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
constexpr int kStaticMask = kSolidMask ^ btBroadphaseProxy::StaticFilter;
constexpr int kKinematicMask = kStaticMask ^ btBroadphaseProxy::KinematicFilter;

Placement ReadPlacement(const Transform& t) {
  return {t.position(), t.rotation(), t.lossyScale()};
}

bool Finite(const Placement& p) {
  return IsFinite(p.position) && IsFinite(p.scale) &&
         IsFinite(glm::vec3(p.rotation.x, p.rotation.y, p.rotation.z)) &&
         std::isfinite(p.rotation.w);
}

bool SamePose(const Placement& a, const Placement& b) {
  return a.position == b.position && a.rotation == b.rotation;
}

btTransform Pose(const Placement& p) {
  return btTransform(ToBullet(p.rotation), ToBullet(p.position));
}

float Extent(float value) {
  return std::isfinite(value) ? std::max(value, kMinExtent) : kMinExtent;
}

// What Bullet is given for a collider: extents it can take, and a finite offset.
ColliderShape Buildable(const ColliderShape& shape) {
  const glm::vec3& h = shape.halfExtents;
  return {shape.kind, {Extent(h.x), Extent(h.y), Extent(h.z)}};
}

glm::vec3 BuildableOffset(const Collider& c, const glm::vec3& scale) {
  const glm::vec3 offset = c.center * scale;
  return IsFinite(offset) ? offset : glm::vec3(0.0f);
}

std::unique_ptr<btConvexShape> MakeShape(const ColliderShape& shape) {
  const glm::vec3& h = shape.halfExtents;
  // Box and cylinder margins lie inside the shape: thin ones get a thinner margin.
  const float margin = std::min(kDefaultMargin, 0.5f * std::min({h.x, h.y, h.z}));
  switch (shape.kind) {
    case ColliderShape::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(ToBullet(h));
      box->setMargin(margin);
      return box;
    }
    case ColliderShape::Kind::Cylinder: {
      auto cylinder = std::make_unique<btCylinderShape>(ToBullet(h));
      cylinder->setMargin(margin);
      return cylinder;
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(h.x);
    case ColliderShape::Kind::Capsule:
      return std::make_unique<btCapsuleShape>(h.x, std::max(2.0f * (h.y - h.x), 0.0f));
  }
  return std::make_unique<btSphereShape>(h.x);
}

bool ShapesChanged(const MirrorEntry& entry, const glm::vec3& scale) {
  return std::any_of(entry.parts.begin(), entry.parts.end(), [&](const auto& part) {
    const Collider& c = *part->collider;
    return c.isTrigger != part->trigger || Buildable(c.ScaledShape(scale)) != part->shape ||
           BuildableOffset(c, scale) != part->offset;
  });
}

}  // namespace

void PhysicsWorld::Impl::Sync() {
  for (auto& entry : entries) Mirror(*entry);
}

void PhysicsWorld::Impl::Mirror(MirrorEntry& e) {
  const Placement now = ReadPlacement(e.gameObject->transform());
  if (!Finite(now)) {
    if (!e.warnedNonFinite) {
      log->Print("Physics: ", e.gameObject->name(),
                 " has a position, rotation or scale that is not finite; physics ignores the move");
    }
    e.warnedNonFinite = true;
    return;
  }
  e.warnedNonFinite = false;
  bool resized = false;
  if (!e.dirty) {
    const bool reshaped = ShapesChanged(e, now.scale);
    // A block squashed under the charging character changes size every frame: its shapes
    // are rescaled where they stand rather than built again and put back into the world.
    resized = reshaped && Resize(e, now.scale);
    e.dirty =
        (reshaped && !resized) || (e.rigidbody && e.rigidbody->isKinematic != e.builtKinematic);
  }
  if (e.dirty) Rebuild(e, now);
  if (!e.body) {
    // A rescaled collider off its object's centre has moved even where its object has not.
    if (resized || !SamePose(now, e.placement)) PlaceOwnParts(e, Pose(now));
    e.placement = now;
    return;
  }
  Rigidbody& rb = *e.rigidbody;
  if (std::bit_cast<uint32_t>(rb.mass) != std::bit_cast<uint32_t>(e.builtMass)) ApplyMass(e);
  const bool falls = rb.useGravity && !rb.isKinematic;
  e.body->setGravity(ToBullet(falls ? owner->gravity : glm::vec3(0.0f)));
  if (!SamePose(now, e.placement)) Teleport(e, now);
  ApplyMotion(e);
  e.placement = now;
}

bool PhysicsWorld::Impl::Resize(MirrorEntry& e, const glm::vec3& scale) {
  for (const auto& part : e.parts) {
    const Collider& c = *part->collider;
    const ColliderShape wanted = Buildable(c.ScaledShape(scale));
    const bool scalable =
        wanted.kind == ColliderShape::Kind::Box || wanted.kind == ColliderShape::Kind::Cylinder;
    // A solid part of a body lies in the body's compound shape instead of an object of its own.
    const bool placed = part->object || (e.body && e.compound);
    // The margin was chosen for the built size; a shape much thinner than that is rebuilt.
    const float thinnest =
        std::min({wanted.halfExtents.x, wanted.halfExtents.y, wanted.halfExtents.z});
    if (!placed || c.isTrigger != part->trigger || wanted.kind != part->shape.kind || !scalable ||
        thinnest < 2.0f * part->bulletShape->getMargin() || !IsFinite(wanted.halfExtents)) {
      return false;
    }
  }
  int child = 0;  // the body's compound holds its solid parts in the order of the parts
  for (auto& part : e.parts) {
    const Collider& c = *part->collider;
    part->shape = Buildable(c.ScaledShape(scale));
    part->offset = BuildableOffset(c, scale);
    part->bulletShape->setLocalScaling(ToBullet(part->shape.halfExtents / part->builtHalfExtents));
    if (!part->object) e.compound->updateChildTransform(child++, Offset(part->offset), false);
  }
  if (!e.body) return true;
  // The body keeps its motion and its contacts; its bounds, mass spread and triggers follow
  // the new size.
  e.compound->recalculateLocalAabb();
  ApplyMass(e);
  PlaceOwnParts(e, e.pose);
  if (e.inWorld) world.updateSingleAabb(e.body.get());
  return true;
}

void PhysicsWorld::Impl::Rebuild(MirrorEntry& e, const Placement& now) {
  RemoveFromWorld(e);
  for (auto& part : e.parts) {
    const Collider& c = *part->collider;
    const ColliderShape wanted = c.ScaledShape(now.scale);
    part->shape = Buildable(wanted);
    part->offset = BuildableOffset(c, now.scale);
    part->trigger = c.isTrigger;
    if (!IsFinite(wanted.halfExtents) || part->offset != c.center * now.scale) {
      log->Print("Physics: ", e.gameObject->name(),
                 " has a collider whose size or centre is not finite; it is made tiny and centred");
    }
    // Nothing in the world refers to the old shape any more: the entry is out of it.
    part->bulletShape = MakeShape(part->shape);
    part->builtHalfExtents = part->shape.halfExtents;
    part->bulletShape->setUserPointer(part.get());
    if (e.rigidbody && !part->trigger) {
      part->object.reset();
      continue;
    }
    if (!part->object) part->object = std::make_unique<btCollisionObject>();
    part->object->setCollisionShape(part->bulletShape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (part->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    part->object->setCollisionFlags(flags);
  }
  if (e.rigidbody) {
    BuildBody(e, now);
    PlaceOwnParts(e, e.pose);
  } else {
    PlaceOwnParts(e, Pose(now));
    e.placement = now;
  }
  AddToWorld(e);
  e.dirty = false;
}

void PhysicsWorld::Impl::BuildBody(MirrorEntry& e, const Placement& now) {
  auto compound = std::make_unique<btCompoundShape>(false);
  for (auto& part : e.parts) {
    if (!part->object) compound->addChildShape(Offset(part->offset), part->bulletShape.get());
  }
  if (e.body) {
    e.body->setCollisionShape(compound.get());
  } else {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, compound.get());
    e.body = std::make_unique<btRigidBody>(info);
    e.body->setUserPointer(&e);
    // Gravity is per body (useGravity); no gyroscopic term, which could turn a frozen axis.
    e.body->setFlags(BT_DISABLE_WORLD_GRAVITY);
    e.body->forceActivationState(DISABLE_DEACTIVATION);
    e.pose = Pose(now);
    e.body->setWorldTransform(e.pose);
    e.body->setInterpolationWorldTransform(e.pose);
    e.placement = now;
    // A new body starts with what the component holds.
    e.rigidbody->constraintsChanged_ = e.rigidbody->velocityChanged_ = true;
  }
  e.compound = std::move(compound);
  ApplyMass(e);
}

void PhysicsWorld::Impl::ApplyMass(MirrorEntry& e) {
  Rigidbody& rb = *e.rigidbody;
  btRigidBody& body = *e.body;
  e.builtMass = rb.mass;
  e.builtKinematic = rb.isKinematic;
  if (rb.isKinematic) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    float mass = rb.mass;
    if (!(mass >= kMinMass)) {
      log->Print("Physics: ", e.gameObject->name(), " has mass ", rb.mass, "; using ", kMinMass);
      mass = kMinMass;
    }
    btVector3 inertia(0, 0, 0);
    e.compound->calculateLocalInertia(mass, inertia);
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(mass, inertia);
  }
  body.updateInertiaTensor();
}

void PhysicsWorld::Impl::ApplyMotion(MirrorEntry& e) {
  Rigidbody& rb = *e.rigidbody;
  btRigidBody& body = *e.body;
  if (rb.constraintsChanged_) {
    const btVector3 linear = ToBullet(FreePositionAxes(rb.constraints_));
    const btVector3 angular = ToBullet(FreeRotationAxes(rb.constraints_));
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
  }
  if (rb.velocityChanged_) {
    body.setLinearVelocity(ToBullet(rb.velocity_));
    body.setAngularVelocity(ToBullet(rb.angularVelocity_));
  }
  if (rb.constraintsChanged_ || rb.velocityChanged_) body.activate(true);
  rb.constraintsChanged_ = rb.velocityChanged_ = false;
  rb.velocity_ = ToGlm(body.getLinearVelocity());
  rb.angularVelocity_ = ToGlm(body.getAngularVelocity());
}

void PhysicsWorld::Impl::Teleport(MirrorEntry& e, const Placement& now) {
  Rigidbody& rb = *e.rigidbody;
  btRigidBody& body = *e.body;
  const btTransform to = Pose(now);
  if (!e.sweepFrom) e.sweepFrom = e.pose;
  body.setWorldTransform(to);
  // A kinematic body keeps its previous transform for interpolation: Bullet derives from it
  // the velocity with which it pushes others.
  if (!rb.isKinematic) {
    body.setInterpolationWorldTransform(to);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    if (!rb.velocityChanged_) rb.velocity_ = glm::vec3(0.0f);
    rb.angularVelocity_ = glm::vec3(0.0f);
  }
  body.activate(true);
  e.pose = to;
  PlaceOwnParts(e, to);
  if (e.inWorld) world.updateSingleAabb(&body);
}

void PhysicsWorld::Impl::PlaceOwnParts(MirrorEntry& e, const btTransform& base) {
  for (auto& part : e.parts) {
    if (!part->object) continue;
    part->object->setWorldTransform(base * Offset(part->offset));
    if (e.inWorld) world.updateSingleAabb(part->object.get());
  }
}

void PhysicsWorld::Impl::AddToWorld(MirrorEntry& e) {
  if (e.inWorld) return;
  if (e.body) {
    if (e.rigidbody->isKinematic) {
      world.addRigidBody(e.body.get(), btBroadphaseProxy::KinematicFilter, kKinematicMask);
    } else {
      world.addRigidBody(e.body.get(), btBroadphaseProxy::DefaultFilter, kSolidMask);
    }
  }
  for (auto& part : e.parts) {
    if (!part->object) continue;
    // Triggers take no part in the dynamics; their contacts are queried after each step.
    if (part->trigger) {
      world.addCollisionObject(part->object.get(), btBroadphaseProxy::SensorTrigger, 0);
    } else {
      world.addCollisionObject(part->object.get(), btBroadphaseProxy::StaticFilter, kStaticMask);
    }
  }
  e.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(MirrorEntry& e) {
  if (!e.inWorld) return;
  if (e.body) world.removeRigidBody(e.body.get());
  for (auto& part : e.parts) {
    if (part->object) world.removeCollisionObject(part->object.get());
  }
  e.inWorld = false;
}

namespace {
// A body at rest that has moved no further than a tremble since its pose was last shown: the
// scene keeps that pose, so a still picture stays still.
bool Trembles(const btRigidBody& body, const btTransform& shown) {
  const btScalar rest = kRestSpeed * kRestSpeed;
  if (body.getLinearVelocity().length2() > rest || body.getAngularVelocity().length2() > rest) {
    return false;
  }
  const btTransform& pose = body.getWorldTransform();
  const btScalar drift = (pose.getOrigin() - shown.getOrigin()).length();
  const btScalar turn = std::abs(pose.getRotation().dot(shown.getRotation()));
  return drift < kRestDrift && turn > 1.0f - 1e-7f;
}
}  // namespace

void PhysicsWorld::Impl::WriteBack() {
  for (auto& entry : entries) {
    MirrorEntry& e = *entry;
    if (!e.body || !e.inWorld || e.rigidbody->isKinematic) continue;
    Rigidbody& rb = *e.rigidbody;
    rb.velocity_ = ToGlm(e.body->getLinearVelocity());
    rb.angularVelocity_ = ToGlm(e.body->getAngularVelocity());
    const btTransform& pose = e.body->getWorldTransform();
    if (pose == e.pose || Trembles(*e.body, e.pose)) continue;
    e.pose = pose;
    Transform& t = e.gameObject->transform();
    t.set_position(ToGlm(pose.getOrigin()));
    t.set_rotation(ToGlm(pose.getRotation()));
    // What the scene reads back is what the next step compares against.
    e.placement.position = t.position();
    e.placement.rotation = t.rotation();
    PlaceOwnParts(e, pose);
  }
}

}  // namespace engine

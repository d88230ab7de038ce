#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

// Longer rays are cut here: Bullet's broadphase does not take infinite ends.
constexpr float kMaxRayDistance = 1e5f;

// Every collider on the ray, with the fraction of the ray at which it is entered.
class AllHits : public btCollisionWorld::RayResultCallback {
 public:
  // Bullet's default cast lands up to a hundredth off a cylinder's top; the GJK cast is exact.
  // Collects into `into`, a list kept by the world for its room.
  explicit AllHits(std::vector<std::pair<Collider*, float>>& into) : hits(into) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    hits.clear();
  }

  std::vector<std::pair<Collider*, float>>& hits;

  // Triggers sit outside the dynamics' collision groups; rays meet every collider.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override {
    // Bullet meets a round shape at the very start of a ray that begins inside it; a ray
    // never hits the collider it starts in.
    if (result.m_hitFraction <= 0) return m_closestHitFraction;
    const btCollisionShape* shape = result.m_collisionObject->getCollisionShape();
    if (shape->isCompound()) {
      // A body's colliders are children of its compound shape; Bullet names the child hit.
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
      if (child < 0 || child >= compound->getNumChildShapes()) return m_closestHitFraction;
      shape = compound->getChildShape(child);
    }
    if (MirrorPart* part = PartOf(shape)) hits.emplace_back(part->collider, result.m_hitFraction);
    // The closest fraction stays at 1, so colliders beyond this one are still tested.
    return m_closestHitFraction;
  }
};

}  // namespace

void PhysicsWorld::Impl::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    std::vector<RaycastHit>& hits) {
  hits.clear();
  const float length = glm::length(direction);
  if (!(maxDistance > 0) || !(length > 0) || !std::isfinite(length) || !IsFinite(origin)) {
    return;
  }
  const glm::vec3 unit = direction / length;
  const float reach = std::min(maxDistance, kMaxRayDistance);
  AllHits found(rayScratch);
  world.rayTest(ToBullet(origin), ToBullet(origin + unit * reach), found);
  for (const auto& [collider, fraction] : found.hits) {
    const float distance = fraction * reach;
    hits.push_back({collider, origin + unit * distance, distance});
  }
  // Nearest first, equal distances in the order Bullet met them; a ray meets a few colliders,
  // so sorting in place needs no buffer.
  for (size_t i = 1; i < hits.size(); ++i) {
    for (size_t j = i; j > 0 && hits[j].distance < hits[j - 1].distance; --j) {
      std::swap(hits[j], hits[j - 1]);
    }
  }
}

}  // namespace engine

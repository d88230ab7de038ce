#include <algorithm>

#include "engine/base/Scratch.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// The entry of a Bullet object: a body points at its entry, a collider's object at its part.
MirrorEntry* EntryOf(const btCollisionObject* object) {
  if (btRigidBody::upcast(object)) return static_cast<MirrorEntry*>(object->getUserPointer());
  MirrorPart* part = PartOf(object->getCollisionShape());
  return part ? part->entry : nullptr;
}

void AddUnique(std::vector<MirrorPart*>& into, MirrorPart* part) {
  if (std::find(into.begin(), into.end(), part) == into.end()) into.push_back(part);
}

// Everything that overlaps one trigger and has a body on one side or the other.
class TriggerOverlaps : public btCollisionWorld::ContactResultCallback {
 public:
  TriggerOverlaps(const MirrorPart& trigger, std::vector<MirrorPart*>& found)
      : trigger_(trigger), found_(found) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const MirrorEntry* other = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return other && other != trigger_.entry && (other->rigidbody || trigger_.entry->rigidbody);
  }

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (point.getDistance() > 0) return 0;
    const btCollisionObjectWrapper* other =
        a->getCollisionObject() == trigger_.object.get() ? b : a;
    // For a body the wrapper is that of the compound's child: the collider that touched.
    if (MirrorPart* part = PartOf(other->getCollisionShape())) AddUnique(found_, part);
    return 0;
  }

 private:
  const MirrorPart& trigger_;
  std::vector<MirrorPart*>& found_;
};

// Triggers that a body's collider passes through on its way from one placement to another.
class TriggersOnTheWay : public btCollisionWorld::ConvexResultCallback {
 public:
  TriggersOnTheWay(const MirrorEntry& mover, std::vector<MirrorPart*>& found)
      : mover_(mover), found_(found) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (btRigidBody::upcast(object)) return false;
    const MirrorPart* part = PartOf(object->getCollisionShape());
    return part && part->trigger && part->entry != &mover_;
  }

  // Every hit counts, so the closest fraction stays at 1 and no later trigger is skipped.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
    if (MirrorPart* part = PartOf(result.m_hitCollisionObject->getCollisionShape())) {
      AddUnique(found_, part);
    }
    return m_closestHitFraction;
  }

 private:
  const MirrorEntry& mover_;
  std::vector<MirrorPart*>& found_;
};

}  // namespace

bool HasContact(const std::vector<ContactPair>& pairs, const ContactPair& pair) {
  return std::any_of(pairs.begin(), pairs.end(), [&](const ContactPair& p) {
    return p == pair || (p.first == pair.second && p.second == pair.first);
  });
}

void AddContact(std::vector<ContactPair>& into, const ContactPair& pair) {
  if (!HasContact(into, pair)) into.push_back(pair);
}

void PhysicsWorld::Impl::CollectOverlaps(std::vector<ContactPair>& into) {
  std::vector<MirrorPart*>& found = partScratch;
  for (auto& entry : entries) {
    if (!entry->inWorld) continue;
    for (auto& part : entry->parts) {
      if (!part->trigger) continue;
      found.clear();
      TriggerOverlaps overlaps(*part, found);
      world.contactTest(part->object.get(), overlaps);
      for (MirrorPart* other : found) AddContact(into, {part->collider, other->collider});
    }
  }
}

void PhysicsWorld::Impl::CollectSweeps(std::vector<ContactPair>& into) {
  std::vector<MirrorPart*>& found = partScratch;
  for (auto& entry : entries) {
    MirrorEntry& e = *entry;
    if (!e.sweepFrom) continue;
    const btTransform from = *e.sweepFrom;
    e.sweepFrom.reset();
    if (!e.inWorld || from.getOrigin() == e.pose.getOrigin()) continue;
    for (auto& part : e.parts) {
      found.clear();
      TriggersOnTheWay onTheWay(e, found);
      const btTransform local = Offset(part->offset);
      world.convexSweepTest(part->bulletShape.get(), from * local, e.pose * local, onTheWay);
      for (MirrorPart* trigger : found) AddContact(into, {trigger->collider, part->collider});
    }
  }
}

void PhysicsWorld::Impl::Deliver(const std::vector<ContactPair>& met,
                                 std::vector<ContactPair>& overlapping) {
  // Handles first: a hook may disable or destroy any collider, or unload the whole scene.
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> fresh = TakeScratch(freshScratch);
  for (const ContactPair& pair : met) {
    if (!HasContact(touching, pair)) fresh.emplace_back(pair.first, pair.second);
  }
  touching.swap(overlapping);
  for (const auto& [a, b] : fresh) {
    DeliverTo(a, b);
    DeliverTo(b, a);
  }
  GiveBackScratch(freshScratch, fresh);
}

void PhysicsWorld::Impl::DeliverTo(const Ref<Collider>& self, const Ref<Collider>& other) {
  // A contact whose collider left the world before its turn is dropped.
  if (!self || !other || !byCollider.count(self.get()) || !byCollider.count(other.get())) return;
  if (!byCollider.at(self.get())->entry->rigidbody) return;
  GameObject& receiver = self->gameObject();
  if (receiver.destroyPending()) return;
  std::vector<Ref<Component>> targets = TakeScratch(targetScratch);
  for (const auto& component : receiver.components()) targets.emplace_back(component.get());
  for (const Ref<Component>& target : targets) {
    if (!other) break;
    if (target && target->isActiveAndEnabled()) SendTriggerEnter(*target, *other);
  }
  GiveBackScratch(targetScratch, targets);
}

void PhysicsWorld::Impl::ForgetContacts(const Collider& collider) {
  std::erase_if(touching, [&](const ContactPair& p) {
    return p.first == &collider || p.second == &collider;
  });
}

}  // namespace engine

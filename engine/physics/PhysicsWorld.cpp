#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Scratch.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

constexpr float kFixedStep = 1.0f / 60.0f;
// A long hitch is not caught up in full: the world slows down rather than stall the frame.
constexpr int kMaxStepsPerFrame = 8;
// Frame times that miss a whole step by less than this still take it, so 60 Hz frames step
// once each despite rounding.
constexpr float kStepSlack = 1e-5f;

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& owner, Log& log) : owner(&owner), log(&log) {
  // Room for the contacts and ray hits of a busy frame, made with the world rather than in
  // the first frames that meet a trigger.
  constexpr size_t kContactsInAFrame = 16;
  metScratch.reserve(kContactsInAFrame);
  overlappingScratch.reserve(kContactsInAFrame);
  touching.reserve(kContactsInAFrame);
  freshScratch.reserve(kContactsInAFrame);
  targetScratch.reserve(kContactsInAFrame);
  rayScratch.reserve(kContactsInAFrame);
  partScratch.reserve(kContactsInAFrame);
  // Room for the colliders of a course (the blocks in view, their pickups, the character).
  constexpr size_t kColliders = 64;
  entries.reserve(kColliders);
  byObject.reserve(kColliders);
  byCollider.reserve(kColliders);
  spareEntries.reserve(kColliders);
  spareParts.reserve(kColliders);
  spareObjectNodes.reserve(kColliders);
  spareColliderNodes.reserve(kColliders);
  // And the entries, parts and map nodes themselves, so that a course whose colliders in play
  // reach a new high (the picks of its blocks are random) makes none then.
  decltype(byObject) objectNodes;
  decltype(byCollider) colliderNodes;
  for (size_t i = 0; i < kColliders; ++i) {
    spareEntries.push_back(std::make_unique<MirrorEntry>());
    spareEntries.back()->parts.reserve(1);
    spareParts.push_back(std::make_unique<MirrorPart>());
    // Keys that no object has, only to make the nodes; each is taken out at once.
    const auto* key = reinterpret_cast<const GameObject*>(i + 1);
    spareObjectNodes.push_back(objectNodes.extract(objectNodes.emplace(key, nullptr).first));
    const auto* collider = reinterpret_cast<const Collider*>(i + 1);
    spareColliderNodes.push_back(
        colliderNodes.extract(colliderNodes.emplace(collider, nullptr).first));
  }
}

PhysicsWorld::Impl::~Impl() {
  for (auto& entry : entries) RemoveFromWorld(*entry);
}

MirrorEntry& PhysicsWorld::Impl::EntryFor(GameObject& object) {
  if (auto it = byObject.find(&object); it != byObject.end()) return *it->second;
  std::unique_ptr<MirrorEntry> entry = TakeKept(spareEntries);
  entry->gameObject = &object;
  MirrorEntry& ref = *entry;
  entries.push_back(std::move(entry));
  InsertKept(byObject, spareObjectNodes, &object, &ref);
  return ref;
}

void PhysicsWorld::Impl::DropIfEmpty(MirrorEntry& entry) {
  if (entry.rigidbody || !entry.parts.empty()) return;
  RemoveFromWorld(entry);
  EraseKept(byObject, spareObjectNodes, byObject.find(entry.gameObject));
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const auto& e) { return e.get() == &entry; });
  std::unique_ptr<MirrorEntry> dropped = std::move(*it);
  entries.erase(it);
  // Set back to a new entry's state; its list of parts keeps its room.
  std::vector<std::unique_ptr<MirrorPart>> parts = std::move(dropped->parts);
  *dropped = MirrorEntry();
  dropped->parts = std::move(parts);
  spareEntries.push_back(std::move(dropped));
}

PhysicsWorld::PhysicsWorld(Log& log) : impl_(std::make_unique<Impl>(*this, log)) {
  nearestScratch_.reserve(16);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider& collider) {
  if (impl_->byCollider.count(&collider)) return;
  MirrorEntry& entry = impl_->EntryFor(collider.gameObject());
  std::unique_ptr<MirrorPart> part = TakeKept(impl_->spareParts);
  part->collider = &collider;
  part->entry = &entry;
  InsertKept(impl_->byCollider, impl_->spareColliderNodes, &collider, part.get());
  entry.parts.push_back(std::move(part));
  entry.dirty = true;
}

void PhysicsWorld::Remove(Collider& collider) {
  auto it = impl_->byCollider.find(&collider);
  if (it == impl_->byCollider.end()) return;
  MirrorEntry& entry = *it->second->entry;
  EraseKept(impl_->byCollider, impl_->spareColliderNodes, it);
  // Out of the world first: a body's compound shape still points at the part's shape.
  impl_->RemoveFromWorld(entry);
  auto part = std::find_if(entry.parts.begin(), entry.parts.end(),
                           [&](const auto& p) { return p->collider == &collider; });
  **part = MirrorPart();  // its Bullet objects go; the part is kept for the next collider
  impl_->spareParts.push_back(std::move(*part));
  entry.parts.erase(part);
  entry.dirty = true;
  impl_->ForgetContacts(collider);
  impl_->DropIfEmpty(entry);
}

void PhysicsWorld::Add(Rigidbody& body) {
  MirrorEntry& entry = impl_->EntryFor(body.gameObject());
  if (entry.rigidbody == &body) return;
  if (entry.rigidbody) {
    impl_->log->Print("Physics: ", body.gameObject().name(),
                      " has a second Rigidbody; only the first one moves it");
    return;
  }
  entry.rigidbody = &body;
  entry.dirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body) {
  auto it = impl_->byObject.find(&body.gameObject());
  if (it == impl_->byObject.end() || it->second->rigidbody != &body) return;
  MirrorEntry& entry = *it->second;
  impl_->RemoveFromWorld(entry);
  entry.rigidbody = nullptr;
  entry.body.reset();
  entry.compound.reset();
  entry.sweepFrom.reset();
  entry.dirty = true;
  impl_->DropIfEmpty(entry);
}

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  m.Sync();
  // Contacts met anywhere this frame (on a teleport's way, after any step) are candidates;
  // only those still overlapping at the end go on into the next frame.
  std::vector<ContactPair> met = TakeScratch(m.metScratch);
  std::vector<ContactPair> overlapping = TakeScratch(m.overlappingScratch);
  m.CollectSweeps(met);
  m.accumulator += std::max(dt, 0.0f);
  int steps = 0;
  while (m.accumulator + kStepSlack >= kFixedStep && steps < kMaxStepsPerFrame) {
    m.world.stepSimulation(kFixedStep, 0, kFixedStep);
    m.accumulator = std::max(m.accumulator - kFixedStep, 0.0f);
    ++steps;
    m.WriteBack();
    overlapping.clear();
    m.CollectOverlaps(overlapping);
    for (const ContactPair& pair : overlapping) AddContact(met, pair);
  }
  if (steps == kMaxStepsPerFrame) m.accumulator = 0.0f;
  // Without a step this frame, objects moved by code may still have met a trigger.
  if (steps == 0) {
    m.CollectOverlaps(overlapping);
    for (const ContactPair& pair : overlapping) AddContact(met, pair);
  }
  m.Deliver(met, overlapping);
  GiveBackScratch(m.metScratch, met);
  GiveBackScratch(m.overlappingScratch, overlapping);
}

void PhysicsWorld::SendTriggerEnter(Component& to, Collider& other) {
  to.OnTriggerEnter(other);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                                 float maxDistance) {
  std::vector<RaycastHit> hits;
  RaycastAll(origin, direction, maxDistance, hits);
  return hits;
}

void PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                              std::vector<RaycastHit>& hits) {
  impl_->Sync();
  impl_->RaycastAll(origin, direction, maxDistance, hits);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance) {
  std::vector<RaycastHit>& hits = nearestScratch_;
  RaycastAll(origin, direction, maxDistance, hits);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

bool PhysicsWorld::anyBodyMoving() const {
  constexpr btScalar kStill = kRestSpeed;
  for (const auto& entry : impl_->entries) {
    const btRigidBody* body = entry->body.get();
    if (!body || !entry->inWorld || !entry->rigidbody || entry->rigidbody->isKinematic) continue;
    // Speed along a frozen axis moves nothing: a body held by its constraints is at rest
    // whatever velocity it kept from before.
    const btVector3 linear = body->getLinearVelocity() * body->getLinearFactor();
    const btVector3 angular = body->getAngularVelocity() * body->getAngularFactor();
    if (linear.length2() > kStill * kStill || angular.length2() > kStill * kStill) {
      return true;
    }
  }
  return false;
}

}  // namespace engine

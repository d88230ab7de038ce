#pragma once

// The Bullet side of PhysicsWorld, shared by its source files only.

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// A body slower than this, in metres (or radians) a second, is at rest: bodies are never put
// to sleep, and one on the ground trembles at a few millimetres a second. A falling body is
// past it after its first step of gravity.
constexpr float kRestSpeed = 0.02f;
// While at rest, a body's tremble is not shown until it adds up to this many metres.
constexpr float kRestDrift = 1e-3f;

class GameObject;
class Log;
class Transform;

struct MirrorEntry;

// A scene object's world placement, as physics compares it from one step to the next.
struct Placement {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// One registered collider and what was built for it.
struct MirrorPart {
  Collider* collider;  // alive while registered: it leaves in its OnDisable/OnDestroy
  MirrorEntry* entry;
  // The collider's values when its Bullet shape was last built.
  ColliderShape shape;
  // The size the Bullet shape was made with; a resize since then is its local scaling.
  glm::vec3 builtHalfExtents{1.0f};
  glm::vec3 offset{0.0f};  // the centre scaled by the object's scale, in the object's axes
  bool trigger = false;
  std::unique_ptr<btConvexShape> bulletShape;  // its user pointer leads back to this part
  // Its own collision object; none for a solid collider of a body (a child of the body's shape).
  std::unique_ptr<btCollisionObject> object;
};

// Everything physics mirrors of one scene object: its enabled colliders and its body.
struct MirrorEntry {
  GameObject* gameObject;
  Rigidbody* rigidbody = nullptr;                  // the enabled body on this object, if any
  std::vector<std::unique_ptr<MirrorPart>> parts;  // in order of registration
  bool dirty = true;     // membership or shapes changed: rebuild before Bullet is used again
  bool inWorld = false;  // its Bullet objects are in the dynamics world
  bool warnedNonFinite = false;
  Placement placement;  // as last pushed to Bullet or written back from it
  // Body only.
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  btTransform pose = btTransform::getIdentity();  // the body's transform as last pushed or written
  float builtMass = 0.0f;
  bool builtKinematic = false;
  // Where the body stood before code first moved it since the last step; triggers on the way
  // from there are met.
  std::optional<btTransform> sweepFrom;
};

// A trigger contact: two colliders of different objects, at least one a trigger, either order.
using ContactPair = std::pair<Collider*, Collider*>;

bool HasContact(const std::vector<ContactPair>& pairs, const ContactPair& pair);
void AddContact(std::vector<ContactPair>& into, const ContactPair& pair);

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner, Log& log);
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();

  // Registration (PhysicsWorld.cpp).
  MirrorEntry& EntryFor(GameObject& object);
  void DropIfEmpty(MirrorEntry& entry);

  // Scene to Bullet and back (PhysicsWorldSync.cpp).
  void Sync();
  void Mirror(MirrorEntry& entry);
  void Rebuild(MirrorEntry& entry, const Placement& now);
  // Resizes the shapes of an entry in place (a body keeps its motion and contacts, and takes the
  // new mass spread); false when they must be rebuilt.
  bool Resize(MirrorEntry& entry, const glm::vec3& scale);
  void BuildBody(MirrorEntry& entry, const Placement& now);
  void ApplyMass(MirrorEntry& entry);
  void ApplyMotion(MirrorEntry& entry);
  void Teleport(MirrorEntry& entry, const Placement& now);
  void PlaceOwnParts(MirrorEntry& entry, const btTransform& base);
  void AddToWorld(MirrorEntry& entry);
  void RemoveFromWorld(MirrorEntry& entry);
  void WriteBack();

  // Trigger contacts (PhysicsWorldContacts.cpp).
  void CollectOverlaps(std::vector<ContactPair>& into);
  void CollectSweeps(std::vector<ContactPair>& into);
  // Calls OnTriggerEnter for the contacts in `met` that were not touching before the step.
  // Takes the contacts overlapping now as the touching ones; hands the old list back in
  // `overlapping`, for its room.
  void Deliver(const std::vector<ContactPair>& met, std::vector<ContactPair>& overlapping);
  void DeliverTo(const Ref<Collider>& self, const Ref<Collider>& other);
  void ForgetContacts(const Collider& collider);

  // Ray casts (PhysicsWorldRaycast.cpp).
  void RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                  std::vector<RaycastHit>& hits);

  // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms (4 MiB,
  // touched up front); a course has a few dozen bodies. A full pool falls back to the heap.
  static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }

  PhysicsWorld* owner;
  Log* log;
  btDefaultCollisionConfiguration configuration{SmallPools()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

  // In order of registration, so that a seed replays the same Bullet world.
  std::vector<std::unique_ptr<MirrorEntry>> entries;
  std::unordered_map<const GameObject*, MirrorEntry*> byObject;
  std::unordered_map<const Collider*, MirrorPart*> byCollider;
  float accumulator = 0.0f;
  std::vector<ContactPair> touching;  // trigger contacts overlapping after the last step
  // Kept with their room (see TakeScratch): a step or a ray makes nothing on the heap.
  std::vector<ContactPair> metScratch, overlappingScratch;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> freshScratch;
  std::vector<Ref<Component>> targetScratch;
  std::vector<std::pair<Collider*, float>> rayScratch;
  std::vector<MirrorPart*> partScratch;  // the parts one trigger test or sweep met
  // Entries and parts that were dropped, and the map nodes that found them, kept for the next
  // ones: a block or a pickup that comes and goes makes nothing on the heap here.
  std::vector<std::unique_ptr<MirrorEntry>> spareEntries;
  std::vector<std::unique_ptr<MirrorPart>> spareParts;
  std::vector<decltype(byObject)::node_type> spareObjectNodes;
  std::vector<decltype(byCollider)::node_type> spareColliderNodes;
};

// Map entries made from kept nodes where there are some, and taken out into them.
template <class Map>
void InsertKept(Map& map, std::vector<typename Map::node_type>& kept,
                const typename Map::key_type& key, const typename Map::mapped_type& value) {
  if (kept.empty()) {
    map.emplace(key, value);
    return;
  }
  typename Map::node_type node = std::move(kept.back());
  kept.pop_back();
  node.key() = key;
  node.mapped() = value;
  map.insert(std::move(node));
}

template <class Map>
void EraseKept(Map& map, std::vector<typename Map::node_type>& kept,
               typename Map::const_iterator at) {
  kept.push_back(map.extract(at));
}

// One of the kept things, or a new one.
template <class T>
std::unique_ptr<T> TakeKept(std::vector<std::unique_ptr<T>>& kept) {
  if (kept.empty()) return std::make_unique<T>();
  std::unique_ptr<T> taken = std::move(kept.back());
  kept.pop_back();
  return taken;
}

// The part a Bullet shape was built for, or none (a body's compound shape).
inline MirrorPart* PartOf(const btCollisionShape* shape) {
  return shape->isCompound() ? nullptr : static_cast<MirrorPart*>(shape->getUserPointer());
}

inline bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline btVector3 ToBullet(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBullet(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline glm::quat ToGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// A collider's place within its object: shifted, never turned.
inline btTransform Offset(const glm::vec3& offset) {
  return btTransform(btQuaternion::getIdentity(), ToBullet(offset));
}

}  // namespace engine

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Component;
class Log;
class Rigidbody;

struct RaycastHit {
  Collider* collider;  // valid until the end of the frame
  glm::vec3 point;     // where the ray enters the collider, in world space
  float distance;      // from the ray's origin to `point`
};

// Mirror of the live scenes' colliders and bodies in Bullet. The scene graph is the source of
// truth: before each step (and each ray cast) whatever moved, was rescaled or changed its
// colliders is pushed to Bullet; after the step, dynamic bodies are written back to their
// transforms. No game code runs inside a Bullet step: trigger contacts are collected first and
// delivered afterwards.
class PhysicsWorld {
 public:
  // What it must correct in a body or collider (a bad mass, a misplaced body) goes to `log`.
  explicit PhysicsWorld(Log& log);
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

  // Frame step 3: as many fixed 1/60 s steps as the frame time has accumulated, then
  // OnTriggerEnter for every trigger contact that began this frame. A contact is a trigger
  // overlapping another collider of another object, one of the two objects having a body; the
  // call goes to every enabled component of the object with the body, and names the other
  // side's collider. A contact that goes on gives no further call; one that ends and begins
  // again calls again. A body moved by code meets the triggers it passed on the way.
  void Step(float dt);

  // Every collider the ray enters within maxDistance, nearest first. Disabled colliders are
  // never hit; triggers are. A ray that starts inside a collider does not hit it. A zero
  // direction or a maxDistance that is not positive hits nothing.
  std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance);
  // The same hits into `hits` (cleared first), a list the caller keeps for its room.
  void RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                  std::vector<RaycastHit>& hits);
  std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance);

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // read at every step

  // Whether a body that physics moves (not kinematic) is in motion: the next step would move
  // something on screen. Bodies at rest on something, and kinematic ones, do not count.
  bool anyBodyMoving() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;

  // Called from the components' hooks: only enabled components on active objects take part.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  static void SendTriggerEnter(Component& to, Collider& other);

  std::unique_ptr<Impl> impl_;
  std::vector<RaycastHit> nearestScratch_;  // Raycast's hits, kept for their room
};

}  // namespace engine

#pragma once

namespace engine {

class Engine;

// Mirror of the live scenes' colliders and bodies in the physics library.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine) : engine_(&engine) {}
  // Frame step 3: fixed steps for the frame time, then delivery of new trigger contacts.
  void Step(float /*dt*/) {}

 private:
  Engine* engine_;
};

}  // namespace engine

#include "game/core/ObjectRotate.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace tessaro {

void ObjectRotate::Update() {
  transform().Rotate(rotationAngle * rotationSpeed * engine().time().deltaTime);
  // A spinning pickup keeps the picture moving; under a pause it stands.
  if (rotationSpeed != 0.0f && !engine().time().paused) engine().KeepMoving();
}

void CheckRayCat::Update() {
  const glm::vec3 origin = transform().position() + glm::vec3(0.0f, 0.5f, 0.0f);
  if (auto hit = engine().physics().Raycast(origin, {0.0f, -1.0f, 0.0f}, 5.0f)) {
    engine().log().Write(hit->collider->gameObject().name());
  }
}

}  // namespace tessaro

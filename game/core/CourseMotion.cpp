/*
 * Starts a tween that moves the camera to its place for the next jump, with the camera's current
 * height in place of the computed one.
 */
#include "game/core/CourseMotion.h"

#include "engine/core/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace tessaro {

void FollowCharacter(engine::Engine& engine, engine::Transform& camera, glm::vec3 character,
                     BlockDir next, glm::vec3 standBack) {
  glm::vec3 place = CameraPlace(character, next, 0.0f, standBack);
  place.y = camera.position().y;
  engine.tweens().Move(camera, place, kCameraFollowSeconds);
}

}  // namespace tessaro

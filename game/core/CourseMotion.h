#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/core/GameTypes.h"

namespace engine {
class Engine;
class Transform;
}  // namespace engine

namespace tessaro {

// Fixed motions of the course, the same in the game and in the tutorial.

// Where the camera stands from the character, by the direction of the next jump: (a, b) puts it
// at the character's x + a and z - b, so the next block is in view either way.
inline glm::vec2 CameraOffset(BlockDir next) {
  return next == BlockDir::Forward ? glm::vec2(4.5f, 1.5f) : glm::vec2(2.75f, 3.9f);
}
inline constexpr float kCameraFollowSeconds = 0.3f;
// Where the camera stands for the next jump toward `next`: the offsets above at `height` over
// the character, then `standBack` further (the camera's own pull-back along its view, which
// lets a narrow lens frame the same course).
inline glm::vec3 CameraPlace(glm::vec3 character, BlockDir next, float height,
                             glm::vec3 standBack) {
  const glm::vec2 offset = CameraOffset(next);
  return glm::vec3(character.x + offset.x, character.y + height, character.z - offset.y) +
         standBack;
}

// Moves the camera over kCameraFollowSeconds to stand for the next jump of `character` toward
// `next`; it keeps its height all through a run or a lesson.
void FollowCharacter(engine::Engine& engine, engine::Transform& camera, glm::vec3 character,
                     BlockDir next, glm::vec3 standBack);

// A jump of `length` from `me` toward the current block's line, landing at height `y`, and the
// somersault it turns on the way: forward along +z about x, to the left along -x about z.
struct JumpPath {
  glm::vec3 target;
  glm::vec3 spin;
};
inline JumpPath JumpToward(BlockDir dir, glm::vec3 me, glm::vec3 block, float y, float length) {
  if (dir == BlockDir::Forward) return {{block.x, y, me.z + length}, {360.0f, 0.0f, 0.0f}};
  return {{me.x - length, y, block.z}, {0.0f, 0.0f, 360.0f}};
}

// A new block slides in from this far beyond its place, over this long.
inline constexpr float kSlideInDistance = 5.0f;
inline constexpr float kSlideInSeconds = 0.5f;

// The shake of the current block at a jump: a punch of its scale that swings and dies out.
inline constexpr glm::vec3 kBlockPunch{0.0f, 0.4f, 0.0f};
inline constexpr float kBlockPunchSeconds = 0.5f;
inline constexpr int kBlockPunchVibrato = 10;
inline constexpr float kBlockPunchElasticity = 1.0f;

// How far below the character a landing looks for a block surface.
inline constexpr float kLandingRayLength = 5.0f;

}  // namespace tessaro

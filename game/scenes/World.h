#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/GameObject.h"
#include "game/core/BlockSpawner.h"
#include "game/core/GameTypes.h"

namespace engine {
class AudioSource;
}

namespace tessaro {

struct BlockTemplateData;
struct CameraTuning;
struct LightTuning;

// The pieces of a playable world, for the game and for the tutorial: each builds one thing in
// `scene` from its checked tuning and reads no file.

struct Course {
  engine::GameObject* spawner = nullptr;     // the parent of every placed block
  engine::GameObject* firstBlock = nullptr;  // a child of the spawner, so a saved run holds it
  std::vector<engine::Ref<engine::GameObject>> templates;
};

// The most blocks of a course in play at once, and so copies of any one template (the picks are
// random): the game's chain of kBlocksKept blocks and the one a landing places, or, while a
// saved run is rebuilt, up to kBlocksKept placed while the start screen's two are still going.
// The tutorial's course, the starting block and five placed, stays below that.
inline constexpr size_t kBlocksInPlay = BlockSpawner::kBlocksKept + 2;

// The spawner's scene object "BlockSpawner", the block templates (kept in the scene's template
// store) and the starting block, a copy of the first template. The scene adds its own spawner.
// Each template has kBlocksInPlay copies ready from the start (handed on from the last scene's
// course when it had them), so no landing makes one; the game and the tutorial ask for as many,
// so the copies pass whole from one to the other.
Course BuildCourse(engine::Scene& scene, const std::vector<BlockTemplateData>& templates);

struct Character {
  engine::GameObject* root = nullptr;  // "Player": body, collider and audio source
  engine::Transform* scaleObj = nullptr;
  engine::Transform* upperPart = nullptr;
  engine::AudioSource* jumpAudio = nullptr;
};

// The pawn standing on `block`, with its body, its parts "ScaleObj" and "UpperPart", its charge
// effect "Effect" and its jump audio. The scene adds its own controller.
Character BuildCharacter(engine::Scene& scene, engine::GameObject& block);
// The camera behind `character`, placed for the next jump toward `next`, with the markers the
// flying pickups end on.
engine::GameObject& BuildCamera(engine::Scene& scene, const CameraTuning& tuning,
                                const engine::Transform& character, BlockDir next);
// Refuses camera tuning that would not show a fresh course: the starting block and the farthest
// block the first placement can put beside it, either way, must project inside the view of a
// 9:16 portrait and of a 16:9 landscape screen. Throws engine::DataError naming `file` and the
// camera field at fault.
void RequireCourseInView(const CameraTuning& tuning,
                         const std::vector<BlockTemplateData>& templates, const std::string& file);
// How far the camera stands back from its place for the course, `distance` along its view.
glm::vec3 CameraStandBack(const engine::GameObject& camera, float distance);
engine::GameObject& BuildLight(engine::Scene& scene, const LightTuning& tuning);
// The plane far below the course that a fallen character lands on.
engine::GameObject& BuildGround(engine::Scene& scene);

}  // namespace tessaro

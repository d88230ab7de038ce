#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameTypes.h"

namespace tessaro {

class BlockSpawner;
class PlayerController;
struct BlockTemplateData;
struct CameraTuning;
struct GameSounds;
struct LightTuning;
struct PlayerTuning;
struct SpawnerTuning;

// The pieces of a playable world, for the game and for the tutorial: each builds one thing in
// `scene` from its checked tuning and reads no file.

struct Course {
  BlockSpawner* spawner = nullptr;
  engine::GameObject* firstBlock = nullptr;  // a child of the spawner, so a saved run holds it
};

// The block templates, kept in the scene's template store.
std::vector<engine::Ref<engine::GameObject>> BuildBlockTemplates(
    engine::Scene& scene, const std::vector<BlockTemplateData>& templates);
// The spawner with its templates and the starting block (a copy of the first template).
Course BuildCourse(engine::Scene& scene, const SpawnerTuning& tuning,
                   const std::vector<engine::Ref<engine::GameObject>>& templates);
// The character standing on `block`, with its body, its parts, its charge effect and sounds.
PlayerController& BuildCharacter(engine::Scene& scene, const PlayerTuning& tuning,
                                 engine::GameObject& block, const GameSounds& sounds);
// The camera behind `character`, placed for the next jump toward `next`, with the markers the
// flying pickups end on.
engine::GameObject& BuildCamera(engine::Scene& scene, const CameraTuning& tuning,
                                const engine::Transform& character, BlockDir next);
engine::GameObject& BuildLight(engine::Scene& scene, const LightTuning& tuning);
// The plane far below the course that a fallen character lands on.
engine::GameObject& BuildGround(engine::Scene& scene);

}  // namespace tessaro

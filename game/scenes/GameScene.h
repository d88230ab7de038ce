#pragma once

#include <memory>

namespace engine {
class Scene;
}  // namespace engine

namespace tessaro {

class TextTable;
struct GameSceneData;

// Builds the scene "Game" from its checked scene data and texts; reads no file. The scene's
// level catalogue is the data's own list, kept alive by the scene rather than copied.
void BuildGameScene(engine::Scene& scene, const std::shared_ptr<const GameSceneData>& shared,
                    const TextTable& texts);

}  // namespace tessaro

#pragma once

namespace engine {
class Scene;
}  // namespace engine

namespace tessaro {

class TextTable;
struct GameSceneData;

// Builds the scene "Game" from its checked scene data and texts; reads no file.
void BuildGameScene(engine::Scene& scene, const GameSceneData& data, const TextTable& texts);

}  // namespace tessaro

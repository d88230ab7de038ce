#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace tessaro {

class GameController;
class LevelProgressManager;
class TextTable;
struct GameSceneData;

// Builds the scene "Game" from its checked scene data and texts; reads no file.
void BuildGameScene(engine::Scene& scene, const GameSceneData& data, const TextTable& texts);
// The read-outs, the game-over panel and the continue screen, wired to their components, in
// the language of ConstantVariable::getLanguage.
void BuildPlayScreen(engine::Scene& scene, GameController& gc, LevelProgressManager& progress,
                     const TextTable& texts);
// The resource templates loaded by name: "scoreLable", "Diamond", "Coin", "Star",
// "HitEffect" and "CongratulationEffect".
void DefineGameResources(engine::Engine& engine, const GameSceneData& data);

}  // namespace tessaro

#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace tessaro {

class GameController;
class LevelProgressManager;
struct GameSceneData;

// Builds the scene "Game" from its checked scene data.
void BuildGameScene(engine::Scene& scene, const GameSceneData& data);
// The read-outs, the game-over panel and the continue screen, wired to their components.
void BuildPlayScreen(engine::Scene& scene, GameController& gc, LevelProgressManager& progress);
// The resource templates loaded by name: "scoreLable", "Diamond", "Coin", "Star",
// "HitEffect" and "CongratulationEffect".
void DefineGameResources(engine::Engine& engine, const GameSceneData& data);

}  // namespace tessaro

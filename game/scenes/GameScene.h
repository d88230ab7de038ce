#pragma once

#include <optional>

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
// The start screen, the back button with its pause panel, the game-over panel and the
// review prompt, wired to the game screen controller.
void BuildFlowScreens(engine::Scene& scene, GameController& gc, const TextTable& texts);
// The scene "Boot": the title on the sky while the next scene loads.
void BuildBootScene(engine::Scene& scene, std::optional<int> language, const TextTable& texts);
// The title alone on the sky, shown while a scene loads.
void BuildTitleCard(engine::Scene& scene, const TextTable& texts);
// The resource templates loaded by name: "scoreLable", "Diamond", "Coin", "Star",
// "HitEffect" and "CongratulationEffect".
void DefineGameResources(engine::Engine& engine, const GameSceneData& data);

}  // namespace tessaro

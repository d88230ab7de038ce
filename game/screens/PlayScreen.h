#pragma once

namespace engine {
class Scene;
}  // namespace engine

namespace tessaro {

class GameController;
class LevelProgressManager;
class TextTable;

// The read-outs, the game-over panel and the continue screen, wired to their components, in
// the language of ConstantVariable::getLanguage.
void BuildPlayScreen(engine::Scene& scene, GameController& gc, LevelProgressManager& progress,
                     const TextTable& texts);

}  // namespace tessaro

#pragma once

namespace engine {
class Scene;
}  // namespace engine

namespace tessaro {

class GameController;
class TextTable;

// The start screen, the back button with its pause panel, the game-over panel and the
// review prompt, wired to the game screen controller.
void BuildFlowScreens(engine::Scene& scene, GameController& gc, const TextTable& texts);

}  // namespace tessaro

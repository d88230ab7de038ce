#pragma once

namespace engine {
class Scene;
}

namespace tessaro {

class GameController;
class TextTable;
struct GameSceneData;

// The daily reward, the potion store, the settings and the difficulty screen, over the start
// screen, wired to its settings and potion store buttons.
void BuildMenuScreens(engine::Scene& scene, GameController& gc, const GameSceneData& data,
                      const TextTable& texts);

}  // namespace tessaro

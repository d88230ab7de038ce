#pragma once

namespace engine {
class Scene;
}

namespace tessaro {

class TextTable;
struct GameSceneData;

// Builds the scene "Tutorial": the game's course, character, camera and light with the
// tutorial's own character and spawner, the instruction panel, the finger that shows the
// gesture, the tutorial score, the skip control and the congratulations screen, in the
// language of ConstantVariable::getLanguage. Reads no file.
void BuildTutorialScene(engine::Scene& scene, const GameSceneData& data, const TextTable& texts);

}  // namespace tessaro

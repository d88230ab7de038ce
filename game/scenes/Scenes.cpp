#include "game/scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/scenes/GameScene.h"

namespace tessaro {

void RegisterScenes(engine::Engine& engine) {
  ConstantVariable::Bind(engine);
  DefineGameResources(engine);
  // Until the boot scene arrives, the game starts straight into play.
  engine.RegisterScene(kBootScene, [](engine::Scene& scene) {
    scene.CreateObject("Boot");
    scene.engine().LoadSceneAsync(kGameScene);
  });
  engine.RegisterScene(kGameScene, BuildGameScene);
}

}  // namespace tessaro

#include "game/scenes/Scenes.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/scenes/Art.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneData.h"

namespace tessaro {

void RegisterScenes(engine::Engine& engine, const SceneOptions& options) {
  const std::filesystem::path dataFolder =
      options.dataFolder.empty() ? DataDir() : options.dataFolder;
  ConstantVariable::Bind(engine);
  engine.log().Print("scene data from ", dataFolder.string());
  art::RegisterSprites(engine.ui());
  // Read and checked once, at start-up: a broken file stops the game before its first frame,
  // and neither a reload nor a pickup reads the files again.
  auto data = std::make_shared<const GameSceneData>(LoadGameSceneData(dataFolder));
  DefineGameResources(engine, *data);
  engine.RegisterScene(kBootScene, [language = options.language](engine::Scene& scene) {
    BuildBootScene(scene, language);
  });
  // The tutorial is not part of this version: its scene hands straight over to the game.
  engine.RegisterScene(kTutorialScene, [](engine::Scene& scene) {
    BuildTitleCard(scene);
    scene.engine().log().Write("Tutorial: not built yet, loading Game");
    scene.engine().LoadSceneAsync(kGameScene);
  });
  engine.RegisterScene(kGameScene, [data](engine::Scene& scene) { BuildGameScene(scene, *data); });
}

}  // namespace tessaro

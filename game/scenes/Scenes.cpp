#include "game/scenes/Scenes.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/scenes/Art.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneData.h"
#include "game/scenes/Texts.h"

namespace tessaro {

void RegisterScenes(engine::Engine& engine) {
  RegisterScenes(engine, DataDir());
}

void RegisterScenes(engine::Engine& engine, const std::filesystem::path& dataFolder) {
  ConstantVariable::Bind(engine);
  engine.log().Print("scene data from ", dataFolder.string());
  art::RegisterSprites(engine.ui());
  // Read and checked once, at start-up: a broken file stops the game before its first frame,
  // and neither a reload nor a pickup reads the files again.
  auto data = std::make_shared<const GameSceneData>(LoadGameSceneData(dataFolder));
  auto texts = std::make_shared<const TextTable>(LoadTexts(dataFolder / "texts.json"));
  DefineGameResources(engine, *data);
  // Until the boot scene arrives, the game starts straight into play.
  engine.RegisterScene(kBootScene, [](engine::Scene& scene) {
    scene.CreateObject("Boot");
    scene.engine().LoadSceneAsync(kGameScene);
  });
  engine.RegisterScene(
      kGameScene, [data, texts](engine::Scene& scene) { BuildGameScene(scene, *data, *texts); });
}

}  // namespace tessaro

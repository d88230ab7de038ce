#include "game/scenes/Scenes.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/scenes/Art.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneData.h"
#include "game/scenes/ServiceSetup.h"
#include "game/scenes/Texts.h"

namespace tessaro {

void RegisterScenes(engine::Engine& engine) {
  RegisterScenes(engine, DataDir());
}

void RegisterScenes(engine::Engine& engine, const std::filesystem::path& dataFolder,
                    const SceneOptions& options) {
  ConstantVariable::Bind(engine);
  engine.log().Print("scene data from ", dataFolder.string());
  art::RegisterSprites(engine.ui());
  // Read and checked once, at start-up: a broken file stops the game before its first frame,
  // and neither a reload nor a pickup reads the files again.
  auto data = std::make_shared<const GameSceneData>(LoadGameSceneData(dataFolder));
  auto texts = std::make_shared<const TextTable>(LoadTexts(dataFolder / "texts.json"));
  DefineGameResources(engine, *data);
  auto services = std::make_shared<const ServiceSceneData>(LoadServiceSceneData(dataFolder));
  auto levelNames = std::make_shared<LevelNames>();
  for (const Leveldata& level : data->levels) levelNames->push_back(level.LevelName);
  // Until the boot scene arrives, the game starts straight into play.
  engine.RegisterScene(kBootScene, [services, texts, levelNames, options](engine::Scene& scene) {
    // The services come up before the first run can end, and stay for the whole process.
    AddServiceManagers(
        scene, *services,
        EnsureLocalServices(scene.engine(), options.ads, services, texts, levelNames));
    scene.CreateObject("Boot");
    scene.engine().LoadSceneAsync(kGameScene);
  });
  engine.RegisterScene(
      kGameScene, [data, texts](engine::Scene& scene) { BuildGameScene(scene, *data, *texts); });
}

}  // namespace tessaro

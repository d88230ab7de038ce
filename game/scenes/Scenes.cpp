#include "game/scenes/Scenes.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/art/Art.h"
#include "game/core/ConstantVariable.h"
#include "game/data/SceneData.h"
#include "game/data/Texts.h"
#include "game/flow/GameController.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Resources.h"
#include "game/scenes/ServiceSetup.h"
#include "game/scenes/TutorialScene.h"
#include "game/scenes/World.h"
#include "game/screens/Localise.h"
#include "game/screens/MenuScreens.h"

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
  RequireCourseInView(data->camera, data->blockTemplates, (dataFolder / "game.json").string());
  auto texts = std::make_shared<const TextTable>(LoadTexts(dataFolder / "texts.json"));
  DefineGameResources(engine, *data);
  ConstantVariable::googleStoreUrl = data->storeLinks.googleStoreUrl;
  auto services = std::make_shared<const ServiceSceneData>(LoadServiceSceneData(dataFolder));
  auto levelNames = std::make_shared<LevelNames>();
  for (const Leveldata& level : data->levels) levelNames->push_back(level.LevelName);
  engine.RegisterScene(kBootScene, [language = options.language, ads = options.ads, texts, services,
                                    levelNames](engine::Scene& scene) {
    BuildBootScene(scene, language, *texts);
    // The services come up before the first run can end, and stay for the whole process.
    AddServiceManagers(scene, *services,
                       EnsureLocalServices(scene.engine(), ads, services, texts, levelNames));
    LocaliseFixedLabels(scene, *texts);
  });
  engine.RegisterScene(kTutorialScene, [data, texts](engine::Scene& scene) {
    BuildTutorialScene(scene, *data, *texts);
    LocaliseFixedLabels(scene, *texts);
  });
  engine.RegisterScene(kGameScene, [data, texts](engine::Scene& scene) {
    BuildGameScene(scene, *data, *texts);
    GameController* gc = nullptr;
    for (const auto& object : scene.objects()) {
      if (!gc) gc = object->GetComponent<GameController>();
    }
    if (gc) BuildMenuScreens(scene, *gc, *data, *texts);
    LocaliseFixedLabels(scene, *texts);
  });
}

}  // namespace tessaro

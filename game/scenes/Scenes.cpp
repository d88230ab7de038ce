#include "game/scenes/Scenes.h"

#include <memory>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "game/art/Art.h"
#include "game/core/ConstantVariable.h"
#include "game/core/GameSounds.h"
#include "game/data/SceneData.h"
#include "game/data/Texts.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelProgressManager.h"
#include "game/replay/DataVersion.h"
#include "game/replay/RunRecorder.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Resources.h"
#include "game/scenes/ServiceSetup.h"
#include "game/scenes/TutorialScene.h"
#include "game/scenes/World.h"
#include "game/screens/Localise.h"
#include "game/screens/MenuScreens.h"
#include "game/services/ScoreServiceAddress.h"

namespace tessaro {

void RegisterScenes(engine::Engine& engine, const SceneOptions& options) {
  // The sounds are made while the scene data is read and the window opens.
  PrepareGameSounds();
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
  ServiceSceneData serviceData = LoadServiceSceneData(dataFolder);
  if (!options.scoreService.empty()) {
    const auto address = ScoreServiceAddress(options.scoreService);
    if (!address)
      throw std::invalid_argument("not an http:// or https:// address: " + options.scoreService);
    serviceData.scoreService = *address;
  }
  auto services = std::make_shared<const ServiceSceneData>(std::move(serviceData));
  auto levelNames = std::make_shared<LevelNames>();
  for (const Leveldata& level : data->levels) levelNames->push_back(level.LevelName);
  std::shared_ptr<const ScriptedAds> scriptedAds;
  if (options.replay) {
    auto script = std::make_shared<ScriptedAds>();
    for (AdOutcome o : options.replay->adOutcomes) script->push_back(static_cast<uint8_t>(o));
    scriptedAds = std::move(script);
  }
  engine.RegisterScene(kBootScene, [language = options.language, ads = options.ads, texts, services,
                                    levelNames, scriptedAds](engine::Scene& scene) {
    // A replay's boot puts up the services only: the scene it goes on to is the record's.
    if (!scriptedAds) BuildBootScene(scene, language, *texts);
    // The services come up before the first run can end, and stay for the whole process.
    AddServiceManagers(
        scene, *services,
        EnsureLocalServices(scene.engine(), ads, services, texts, levelNames, scriptedAds));
    LocaliseFixedLabels(scene, *texts);
  });
  engine.RegisterScene(kTutorialScene, [data, texts](engine::Scene& scene) {
    BuildTutorialScene(scene, *data, *texts);
    LocaliseFixedLabels(scene, *texts);
  });
  engine.RegisterScene(kGameScene, [data, texts, sink = options.runSink, replay = options.replay,
                                    dataVersion = DataVersion(dataFolder)](engine::Scene& scene) {
    // Every run of this scene is a function of this state and the inputs that follow; the
    // random source starts again from the run's seed, so a replay needs nothing before it.
    engine::Engine& engine = scene.engine();
    RunRecord start = replay ? *replay : TakeRunStart(engine, dataVersion);
    if (replay) ApplyRunStart(engine, start);
    engine.random().Seed(start.seed);
    BuildGameScene(scene, data, *texts);
    GameController* gc = nullptr;
    for (const auto& object : scene.objects()) {
      if (!gc) gc = object->GetComponent<GameController>();
    }
    if (gc) BuildMenuScreens(scene, *gc, *data, *texts);
    LocaliseFixedLabels(scene, *texts);
    if (!gc) return;
    auto& recorder = scene.CreateObject("RunRecorder").AddComponent<RunRecorder>();
    recorder.Begin(std::move(start));
    // Runs go where the caller said, else to the outbox that posts them to the world board.
    recorder.sink = sink ? sink : (replay ? nullptr : RunSinkOf(engine));
    recorder.replaying = replay != nullptr;
    recorder.progress = gc->levelProgressManager;
    const engine::Ref<RunRecorder> r(recorder);
    gc->runBegan.Connect([r](bool revived) {
      if (r) r->OnRunBegan(revived);
    });
    gc->playEvents.gameOver.Connect([r] {
      if (r) r->OnGameOver();
    });
  });
}

}  // namespace tessaro

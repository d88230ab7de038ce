// The scene "Game": the course, the character, the camera and the play screen.
#include "game/scenes/GameScene.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/core/BlockSpawner.h"
#include "game/core/GameSounds.h"
#include "game/core/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/LevelProgressManager.h"
#include "game/scenes/SceneData.h"
#include "game/scenes/World.h"

namespace tessaro {

namespace {

void ApplyTuning(LevelProgressManager& m, const ProgressTuning& t) {
  m.DiamondDevider = t.DiamondDevider;
  m.CoinsDevider = t.CoinsDevider;
  m.BlocksConstant = t.BlocksConstant;
  m.DiamondScore = t.DiamondScore;
  m.TimeForReviewScreen = t.TimeForReviewScreen;
  m.LevelForReviewPopup = t.LevelForReviewPopup;
  m.CongratulationsLevelUp = t.CongratulationsLevelUp;
  m.CongratulationsReachDes = t.CongratulationsReachDes;
  m.CongratulationsGotStar = t.CongratulationsGotStar;
  m.CompleteStar = t.CompleteStar;
}

void BuildWorld(engine::Scene& scene, const GameSceneData& data, const GameSounds& sounds) {
  const Course course =
      BuildCourse(scene, data.spawner, BuildBlockTemplates(scene, data.blockTemplates));
  PlayerController& player = BuildCharacter(scene, data.player, *course.firstBlock, sounds);
  engine::GameObject& camera =
      BuildCamera(scene, data.camera, player.transform(), course.spawner->blockDir);
  player.mainCam = *camera.GetComponent<engine::Camera>();
  BuildLight(scene, data.light);
  BuildGround(scene);
}

}  // namespace

void BuildGameScene(engine::Scene& scene, const GameSceneData& data, const TextTable& texts) {
  const GameSounds& sounds = CachedGameSounds();

  engine::GameObject& hub = scene.CreateObject("GameController");
  auto& gc = hub.AddComponent<GameController>();
  engine::GameObject& catalogue = scene.CreateObject("LevelHandler");
  catalogue.AddComponent<LevelHandler>().leveldatas = data.levels;
  engine::GameObject& progressObject = scene.CreateObject("LevelProgressManager");
  auto& progress = progressObject.AddComponent<LevelProgressManager>();
  ApplyTuning(progress, data.progress);
  progress.gameController = gc;
  progress.levelCompleteAudioSource = progressObject.AddComponent<engine::AudioSource>();
  progress.levelCompleteAudioClip = sounds.levelComplete;
  gc.levelProgressManager = progress;

  BuildWorld(scene, data, sounds);
  BuildPlayScreen(scene, gc, progress, texts);
}

}  // namespace tessaro

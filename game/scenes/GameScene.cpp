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
#include "game/scenes/ServiceSetup.h"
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

void ApplyTuning(BlockSpawner& s, const SpawnerTuning& t) {
  s.DiamondMargin = t.DiamondMargin;
  s.MaxCylinderRadiusRange = t.MaxCylinderRadiusRange;
  s.MinCylinderRadiusRange = t.MinCylinderRadiusRange;
  s.smallSizeProb = t.smallSizeProb;
  s.mediumSizeProb = t.mediumSizeProb;
  s.bigSizeProb = t.bigSizeProb;
  s.smallSize = t.smallSize;
  s.mediumSize = t.mediumSize;
  s.bigSize = t.bigSize;
  s.blockDir = t.blockDir;
  s.MaxDistance = t.MaxDistance;
  s.MinDistance = t.MinDistance;
  s.MinScaleCube = t.MinScaleCube;
  s.MaxScaleCube = t.MaxScaleCube;
  s.MinScaleCylinder = t.MinScaleCylinder;
  s.MaxScaleCylinder = t.MaxScaleCylinder;
}

void ApplyTuning(PlayerController& p, const PlayerTuning& t) {
  p.EasyScore = t.EasyScore;
  p.MidiumScore = t.MidiumScore;
  p.HardScore = t.HardScore;
  p.EasyCoins = t.EasyCoins;
  p.MidiumCoins = t.MidiumCoins;
  p.HardCoins = t.HardCoins;
  p.EasyDiamond = t.EasyDiamond;
  p.MidiumDiamond = t.MidiumDiamond;
  p.HardDiamond = t.HardDiamond;
  p.shrinkDevider = t.shrinkDevider;
  p.increaseDevider = t.increaseDevider;
  p.jumpPower = t.jumpPower;
  p.jumpDuration = t.jumpDuration;
}

void ApplyTuning(GameController& gc, const ControllerTuning& t) {
  gc.CoinsNeedForEasy = t.CoinsNeedForEasy;
  gc.CoinsNeedForMedium = t.CoinsNeedForMedium;
  gc.CoinsNeedForHard = t.CoinsNeedForHard;
  gc.ratingLinkFormat = t.ratingLink;
}

BlockSpawner& BuildSpawner(const Course& course, const SpawnerTuning& tuning) {
  auto& spawner = course.spawner->AddComponent<BlockSpawner>();
  ApplyTuning(spawner, tuning);
  spawner.blockTemplates = course.templates;
  spawner.CurrentBlock = *course.firstBlock;
  return spawner;
}

PlayerController& BuildPlayer(const Character& character, const PlayerTuning& tuning,
                              const GameSounds& sounds) {
  auto& player = character.root->AddComponent<PlayerController>();
  ApplyTuning(player, tuning);
  player.ScaleObj = *character.scaleObj;
  player.UpperPart = *character.upperPart;
  player.JumpaudioSource = *character.jumpAudio;
  player.hitClip = sounds.landing;
  player.centerHitClip = sounds.landing;
  player.failHitClip = sounds.fall;
  player.longPressClip = sounds.press;
  player.jumpClip = sounds.jump;
  return player;
}

void BuildWorld(engine::Scene& scene, const GameSceneData& data, const GameSounds& sounds) {
  const Course course = BuildCourse(scene, data.blockTemplates);
  const BlockSpawner& spawner = BuildSpawner(course, data.spawner);
  const Character character = BuildCharacter(scene, *course.firstBlock);
  PlayerController& player = BuildPlayer(character, data.player, sounds);
  engine::GameObject& camera =
      BuildCamera(scene, data.camera, character.root->transform(), spawner.blockDir);
  player.mainCam = *camera.GetComponent<engine::Camera>();
  player.cameraStandBack = CameraStandBack(camera, data.camera.distance);
  BuildLight(scene, data.light);
  BuildGround(scene);
}

}  // namespace

void BuildGameScene(engine::Scene& scene, const GameSceneData& data, const TextTable& texts) {
  const GameSounds& sounds = CachedGameSounds();

  engine::GameObject& hub = scene.CreateObject("GameController");
  auto& gc = hub.AddComponent<GameController>();
  ApplyTuning(gc, data.gameController);
  engine::GameObject& catalogue = scene.CreateObject("LevelHandler");
  catalogue.AddComponent<LevelHandler>().leveldatas = data.levels;
  engine::GameObject& progressObject = scene.CreateObject("LevelProgressManager");
  auto& progress = progressObject.AddComponent<LevelProgressManager>();
  ApplyTuning(progress, data.progress);
  progress.gameController = gc;
  progress.ListenTo(gc.playEvents);
  progress.levelCompleteAudioSource = progressObject.AddComponent<engine::AudioSource>();
  progress.levelCompleteAudioClip = sounds.levelComplete;
  gc.levelProgressManager = progress;

  BuildWorld(scene, data, sounds);
  BuildPlayScreen(scene, gc, progress, texts);
  ConnectServices(scene.engine(), gc.playEvents, progress);
}

}  // namespace tessaro

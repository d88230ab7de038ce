// The scene "Game": the course, the character, the camera and the play screen.
#include "game/scenes/GameScene.h"
#include "game/screens/PlayScreen.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/core/BlockSpawner.h"
#include "game/core/GameSounds.h"
#include "game/core/PlayerController.h"
#include "game/data/SceneData.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/LevelProgressManager.h"
#include "game/scenes/Resources.h"
#include "game/scenes/ServiceSetup.h"
#include "game/scenes/World.h"

namespace tessaro {

namespace {

// Puts the spawner on the course's own object and starts it at the course's first block, the same
// block BuildWorld stands the character on.
BlockSpawner& BuildSpawner(const Course& course, const SpawnerTuning& tuning) {
  auto& spawner = course.spawner->AddComponent<BlockSpawner>();
  Tune(spawner, tuning);
  spawner.blockTemplates = course.templates;
  spawner.CurrentBlock = *course.firstBlock;
  return spawner;
}

PlayerController& BuildPlayer(const Character& character, const PlayerTuning& tuning,
                              const GameSounds& sounds) {
  auto& player = character.root->AddComponent<PlayerController>();
  Tune(player, tuning);
  player.ScaleObj = *character.scaleObj;
  player.UpperPart = *character.upperPart;
  player.JumpaudioSource = *character.jumpAudio;
  // Both landing fields get the same clip; a fall has its own.
  player.hitClip = sounds.landing;
  player.centerHitClip = sounds.landing;
  player.failHitClip = sounds.fall;
  player.longPressClip = sounds.press;
  player.jumpClip = sounds.jump;
  return player;
}

// The order follows what each step needs: the course supplies the first block and the templates,
// the spawner supplies blockDir for the camera, and the character supplies the transform the
// camera is built around. The player exists before the camera does, so its camera fields can only
// be filled in afterwards.
void BuildWorld(engine::Scene& scene, const GameSceneData& data, const GameSounds& sounds) {
  const Course course = BuildCourse(scene, data.blockTemplates);
  const BlockSpawner& spawner = BuildSpawner(course, data.spawner);
  const Character character = BuildCharacter(scene, *course.firstBlock);
  PlayerController& player = BuildPlayer(character, data.player, sounds);
  engine::GameObject& camera =
      BuildCamera(scene, data.camera, character.root->transform(), spawner.blockDir);
  player.mainCam = *camera.GetComponent<engine::Camera>();
  // Worked out from the camera object just built, so it has to follow BuildCamera.
  player.cameraStandBack = CameraStandBack(camera, data.camera.distance);
  BuildLight(scene, data.light);
  BuildGround(scene);
}

}  // namespace

void BuildGameScene(engine::Scene& scene, const std::shared_ptr<const GameSceneData>& shared,
                    const TextTable& texts) {
  const GameSceneData& data = *shared;
  const GameSounds& sounds = CachedGameSounds();

  engine::GameObject& hub = scene.CreateObject("GameController");
  auto& gc = hub.AddComponent<GameController>();
  Tune(gc, data.gameController);
  engine::GameObject& catalogue = scene.CreateObject("LevelHandler");
  // This shared_ptr points at the level list inside the scene data but shares ownership of the
  // whole GameSceneData. Holding the catalogue therefore keeps all of the data alive, not just the
  // levels.
  catalogue.AddComponent<LevelHandler>().leveldatas =
      LevelCatalogue(std::shared_ptr<const std::vector<Leveldata>>(shared, &data.levels));
  engine::GameObject& progressObject = scene.CreateObject("LevelProgressManager");
  auto& progress = progressObject.AddComponent<LevelProgressManager>();
  Tune(progress, data.progress);
  // The controller and the progress manager refer to each other, so both components must exist
  // before either link is set.
  progress.gameController = gc;
  progress.ListenTo(gc.playEvents);
  progress.levelCompleteAudioSource = progressObject.AddComponent<engine::AudioSource>();
  progress.levelCompleteAudioClip = sounds.levelComplete;
  gc.levelProgressManager = progress;

  // The jump duration sets how many copies are made ready. With jumps of 0.4 s, a ring lasting 0.5
  // s can overlap the next landing's: 0.5 / 0.4 rounds up to 2, and one more for the frame in
  // which the oldest ends makes 3.
  LoadLandingResources(scene.engine(), data, data.player.jumpDuration);
  BuildWorld(scene, data, sounds);
  // Sets gc.Canvas, which the reservation below dereferences, so it must run first. It also adds
  // the canvas's own children, which that reservation counts.
  BuildPlayScreen(scene, gc, progress, texts);
  // The floating labels fly on the play screen's canvas, among its own children.
  gc.Canvas->ReserveChildren(gc.Canvas->childCount() +
                             MostFloatingLabels(data.player.jumpDuration));
  ConnectServices(scene.engine(), gc.playEvents, progress);
}

}  // namespace tessaro

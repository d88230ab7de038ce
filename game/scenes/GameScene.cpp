// The scene "Game": the course, the character, the camera and the play screen.
#include "game/scenes/GameScene.h"

#include <cmath>

#include "game/scenes/Layout.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Block.h"
#include "game/core/BlockSpawner.h"
#include "game/core/GameSounds.h"
#include "game/core/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/LevelProgressManager.h"
#include "game/scenes/Art.h"
#include "game/scenes/Palette.h"
#include "game/scenes/SceneData.h"
#include "game/scenes/ServiceSetup.h"
#include "game/scenes/UiBuild.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Transform;
using ui::Place;

GameObject& Marker(Scene& scene, Transform& parent, const char* name, glm::vec3 local) {
  GameObject& marker = scene.CreateObject(name, &parent);
  marker.transform().set_localPosition(local);
  return marker;
}

GameObject& Mesh(Scene& scene, Transform& parent, const char* name, const engine::Mesh& shape,
                 glm::vec4 color, glm::vec3 local, glm::vec3 scale, glm::vec4 top = {}) {
  GameObject& mesh = scene.CreateObject(name, &parent);
  mesh.transform().set_localPosition(local);
  mesh.transform().set_localScale(scale);
  auto& renderer = mesh.AddComponent<engine::MeshRenderer>();
  renderer.mesh = shape;
  renderer.color = color;
  renderer.topColor = top;
  return mesh;
}

// A block is one unit across and one unit tall before its scale, standing on its origin:
// scaling it leaves the bottom in place, so "TopPos" gives its height.
GameObject& BuildBlockTemplate(Scene& store, const BlockTemplateData& data) {
  GameObject& root = store.CreateObject("Block" + std::to_string(data.id));
  root.set_tag(data.cube ? "Cube" : "Cylinder");
  root.AddComponent<Block>().id = data.id;
  root.transform().set_localScale(data.scale);
  const engine::Mesh& shape =
      engine::PrimitiveMesh(data.cube ? engine::MeshKind::Box : engine::MeshKind::Cylinder);
  Mesh(store, root.transform(), "Mesh", shape, data.color, {0, 0.5f, 0}, glm::vec3(1.0f),
       data.topColor);
  Marker(store, root.transform(), "TopPos", {0, 1, 0});
  Marker(store, root.transform(), "ForwardPos", {0, 0.5f, 0.5f});
  Marker(store, root.transform(), "BackwardPos", {0, 0.5f, -0.5f});
  Marker(store, root.transform(), "LeftPos", {-0.5f, 0.5f, 0});
  Marker(store, root.transform(), "RightPos", {0.5f, 0.5f, 0});
  GameObject& surface = store.CreateObject("Collider", &root.transform());
  surface.set_tag("Block");
  if (data.cube) {
    auto& box = surface.AddComponent<engine::BoxCollider>();
    box.center = {0, 0.5f, 0};
    box.size = glm::vec3(1.0f);
  } else {
    auto& cylinder = surface.AddComponent<engine::CylinderCollider>();
    cylinder.center = {0, 0.5f, 0};
    cylinder.radius = 0.5f;
    cylinder.height = 1.0f;
  }
  return root;
}

void ApplyPlayerTuning(PlayerController& p, const engine::Json& j) {
  p.EasyScore = j["EasyScore"].get<int>();
  p.MidiumScore = j["MidiumScore"].get<int>();
  p.HardScore = j["HardScore"].get<int>();
  p.EasyCoins = j["EasyCoins"].get<int>();
  p.MidiumCoins = j["MidiumCoins"].get<int>();
  p.HardCoins = j["HardCoins"].get<int>();
  p.EasyDiamond = j["EasyDiamond"].get<int>();
  p.MidiumDiamond = j["MidiumDiamond"].get<int>();
  p.HardDiamond = j["HardDiamond"].get<int>();
  p.shrinkDevider = j["shrinkDevider"].get<float>();
  p.increaseDevider = j["increaseDevider"].get<float>();
  p.jumpPower = j["jumpPower"].get<float>();
  p.jumpDuration = j["jumpDuration"].get<float>();
}

void ApplySpawnerTuning(BlockSpawner& s, const engine::Json& j) {
  s.DiamondMargin = j["DiamondMargin"].get<float>();
  s.MaxCylinderRadiusRange = j["MaxCylinderRadiusRange"].get<float>();
  s.MinCylinderRadiusRange = j["MinCylinderRadiusRange"].get<float>();
  s.smallSizeProb = j["smallSizeProb"].get<float>();
  s.mediumSizeProb = j["mediumSizeProb"].get<float>();
  s.bigSizeProb = j["bigSizeProb"].get<float>();
  s.smallSize = j["smallSize"].get<float>();
  s.mediumSize = j["mediumSize"].get<float>();
  s.bigSize = j["bigSize"].get<float>();
  s.blockDir = static_cast<BlockDir>(j["blockDir"].get<int>());
  s.MaxDistance = j["MaxDistance"].get<float>();
  s.MinDistance = j["MinDistance"].get<float>();
  s.MinScaleCube = j["MinScaleCube"].get<float>();
  s.MaxScaleCube = j["MaxScaleCube"].get<float>();
  s.MinScaleCylinder = j["MinScaleCylinder"].get<float>();
  s.MaxScaleCylinder = j["MaxScaleCylinder"].get<float>();
}

std::vector<std::string> Texts(const engine::Json& j, const char* field) {
  return j[field].get<std::vector<std::string>>();
}

void ApplyProgressTuning(LevelProgressManager& m, const engine::Json& j) {
  m.DiamondDevider = j["DiamondDevider"].get<int>();
  m.CoinsDevider = j["CoinsDevider"].get<int>();
  m.BlocksConstant = j["BlocksConstant"].get<int>();
  m.DiamondScore = j["DiamondScore"].get<int>();
  m.TimeForReviewScreen = j["TimeForReviewScreen"].get<int>();
  m.LevelForReviewPopup = j["LevelForReviewPopup"].get<int>();
  m.CongratulationsLevelUp = Texts(j, "CongratulationsLevelUp");
  m.CongratulationsReachDes = Texts(j, "CongratulationsReachDes");
  m.CongratulationsGotStar = Texts(j, "CongratulationsGotStar");
  m.CompleteStar = j["CompleteStar"].get<std::string>();
}

struct World {
  GameObject* camera = nullptr;
  PlayerController* player = nullptr;
  BlockSpawner* spawner = nullptr;
};

World BuildWorld(Scene& scene, const GameSceneData& data, const GameSounds& sounds) {
  World w;
  std::vector<engine::Ref<GameObject>> templates;
  for (const BlockTemplateData& t : data.blockTemplates) {
    templates.emplace_back(BuildBlockTemplate(scene.templates(), t));
  }

  GameObject& spawnerObject = scene.CreateObject("BlockSpawner");
  auto& spawner = spawnerObject.AddComponent<BlockSpawner>();
  ApplySpawnerTuning(spawner, data.spawner);
  spawner.blockTemplates = templates;
  GameObject& first = scene.engine().Instantiate(*templates.front(), &spawnerObject.transform());
  spawner.CurrentBlock = first;
  w.spawner = &spawner;

  const float top = first.transform().Find("TopPos")->position().y;
  GameObject& playerObject = scene.CreateObject("Player");
  playerObject.set_tag("Player");
  playerObject.transform().set_position({0.0f, top + 0.5f, 0.0f});
  auto& player = playerObject.AddComponent<PlayerController>();
  ApplyPlayerTuning(player, data.player);
  playerObject.AddComponent<engine::AudioSource>();
  auto& body = playerObject.AddComponent<engine::Rigidbody>();
  body.set_constraints(engine::RigidbodyConstraints::FreezePositionX |
                       engine::RigidbodyConstraints::FreezePositionZ |
                       engine::RigidbodyConstraints::FreezeRotation);
  auto& capsule = playerObject.AddComponent<engine::CapsuleCollider>();
  capsule.radius = 0.26f;
  capsule.height = 1.0f;

  GameObject& scaleObj = scene.CreateObject("ScaleObj", &playerObject.transform());
  scaleObj.transform().set_localPosition({0.0f, -0.5f, 0.0f});
  Mesh(scene, scaleObj.transform(), "Base", art::PawnBase(), palette::kCharacter, {0, 0.31f, 0},
       {0.52f, 0.62f, 0.52f});
  GameObject& upper = scene.CreateObject("UpperPart", &scaleObj.transform());
  upper.transform().set_localPosition({0.0f, 0.62f, 0.0f});
  Mesh(scene, upper.transform(), "Head", art::PawnHead(), palette::kCharacter, {0, 0.2f, 0},
       glm::vec3(0.4f));
  player.ScaleObj = scaleObj.transform();
  player.UpperPart = upper.transform();

  GameObject& effect = scene.CreateObject("Effect", &playerObject.transform());
  auto& charge = effect.AddComponent<engine::ParticleSystem>();
  charge.style = engine::ParticleStyle::Gather;
  charge.loop = true;
  charge.duration = 1.0f;
  charge.colors = {palette::kChargeA, palette::kChargeB};
  effect.SetActive(false);

  GameObject& jumpAudio = scene.CreateObject("JumpAudio", &playerObject.transform());
  player.JumpaudioSource = jumpAudio.AddComponent<engine::AudioSource>();
  player.hitClip = sounds.landing;
  player.centerHitClip = sounds.landing;
  player.failHitClip = sounds.fall;
  player.longPressClip = sounds.press;
  player.jumpClip = sounds.jump;
  w.player = &player;

  GameObject& cameraObject = scene.CreateObject("Main Camera");
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = data.cameraFieldOfView;
  const glm::vec3 me = playerObject.transform().position();
  const bool forward = spawner.blockDir == BlockDir::Forward;
  cameraObject.transform().set_position(
      {me.x + (forward ? 4.5f : 2.75f), me.y + data.cameraHeight, me.z - (forward ? 1.5f : 3.9f)});
  cameraObject.transform().set_localEulerAngles(data.cameraRotation);
  // Flying pickups end in front of the camera, over their counters at the screen's top left.
  const float reach = 5.0f * std::tan(glm::radians(data.cameraFieldOfView) * 0.5f);
  const auto overCounter = [&](glm::vec2 fromTopLeft) {
    const glm::vec2 canvasPoint = fromTopLeft + glm::vec2(0.0f, layout::kCanvas.y);
    const glm::vec2 ndc = canvasPoint / layout::kCanvas * 2.0f - 1.0f;
    return glm::vec3(ndc.x * reach * (layout::kCanvas.x / layout::kCanvas.y), ndc.y * reach, -5.0f);
  };
  Marker(scene, cameraObject.transform(), "DiaPos", overCounter(layout::kDiamondIcon));
  Marker(scene, cameraObject.transform(), "CoinPos", overCounter(layout::kCoinIcon));
  player.mainCam = camera;
  w.camera = &cameraObject;

  GameObject& light = scene.CreateObject("Directional Light");
  light.AddComponent<engine::Light>();
  light.transform().set_localEulerAngles(data.lightRotation);

  GameObject& ground = scene.CreateObject("Ground");
  ground.transform().set_position({0.0f, -14.0f, 0.0f});
  ground.transform().set_localScale({400.0f, 1.0f, 400.0f});
  auto& plane = ground.AddComponent<engine::MeshRenderer>();
  plane.mesh = engine::PrimitiveMesh(engine::MeshKind::Plane);
  plane.color = palette::kGround;
  plane.castShadows = false;
  ground.AddComponent<engine::BoxCollider>().size = {1.0f, 0.02f, 1.0f};
  return w;
}

}  // namespace

void BuildGameScene(Scene& scene, const GameSceneData& data) {
  const GameSounds& sounds = CachedGameSounds();

  GameObject& hub = scene.CreateObject("GameController");
  auto& gc = hub.AddComponent<GameController>();
  GameObject& catalogue = scene.CreateObject("LevelHandler");
  catalogue.AddComponent<LevelHandler>().leveldatas = data.levels;
  GameObject& progressObject = scene.CreateObject("LevelProgressManager");
  auto& progress = progressObject.AddComponent<LevelProgressManager>();
  ApplyProgressTuning(progress, data.progress);
  progress.gameController = gc;
  progress.ListenTo(gc.playEvents);
  progress.levelCompleteAudioSource = progressObject.AddComponent<engine::AudioSource>();
  progress.levelCompleteAudioClip = sounds.levelComplete;
  gc.levelProgressManager = progress;

  BuildWorld(scene, data, sounds);
  BuildPlayScreen(scene, gc, progress);
  ConnectServices(scene.engine(), gc.playEvents, progress);
}

}  // namespace tessaro

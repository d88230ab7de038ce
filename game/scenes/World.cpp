// The course, the character, the camera, the light and the ground of a playable world.
#include "game/scenes/World.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/Block.h"
#include "game/core/BlockSpawner.h"
#include "game/core/CourseMotion.h"
#include "game/core/GameSounds.h"
#include "game/core/PlayerController.h"
#include "game/scenes/Layout.h"
#include "game/scenes/Palette.h"
#include "game/scenes/SceneData.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Transform;

// The character's body: a capsule one unit tall, its origin at its middle.
constexpr float kCharacterRadius = 0.26f;
constexpr float kCharacterHeight = 1.0f;
// The flying pickups end this far in front of the camera.
constexpr float kPickupEndDepth = 5.0f;

GameObject& Marker(Scene& scene, Transform& parent, const char* name, glm::vec3 local) {
  GameObject& marker = scene.CreateObject(name, &parent);
  marker.transform().set_localPosition(local);
  return marker;
}

GameObject& Mesh(Scene& scene, Transform& parent, const char* name, engine::MeshKind kind,
                 glm::vec4 color, glm::vec3 local, glm::vec3 scale, glm::vec4 top = {}) {
  GameObject& mesh = scene.CreateObject(name, &parent);
  mesh.transform().set_localPosition(local);
  mesh.transform().set_localScale(scale);
  auto& renderer = mesh.AddComponent<engine::MeshRenderer>();
  renderer.mesh = kind;
  renderer.color = color;
  renderer.topColor = top;
  return mesh;
}

void AddSurface(Scene& store, GameObject& root, bool cube) {
  GameObject& surface = store.CreateObject("Collider", &root.transform());
  surface.set_tag("Block");
  if (cube) {
    auto& box = surface.AddComponent<engine::BoxCollider>();
    box.center = {0, 0.5f, 0};
    box.size = glm::vec3(1.0f);
    return;
  }
  auto& cylinder = surface.AddComponent<engine::CylinderCollider>();
  cylinder.center = {0, 0.5f, 0};
  cylinder.radius = 0.5f;
  cylinder.height = 1.0f;
}

// A block is one unit across and one unit tall before its scale, standing on its origin:
// scaling it leaves the bottom in place, so "TopPos" gives its height.
GameObject& BuildBlockTemplate(Scene& store, const BlockTemplateData& data) {
  GameObject& root = store.CreateObject("Block" + std::to_string(data.id));
  root.set_tag(data.cube ? "Cube" : "Cylinder");
  root.AddComponent<Block>().id = data.id;
  root.transform().set_localScale(data.scale);
  const auto kind = data.cube ? engine::MeshKind::Box : engine::MeshKind::Cylinder;
  Mesh(store, root.transform(), "Mesh", kind, data.color, {0, 0.5f, 0}, glm::vec3(1.0f),
       data.topColor);
  Marker(store, root.transform(), "TopPos", {0, 1, 0});
  Marker(store, root.transform(), "ForwardPos", {0, 0.5f, 0.5f});
  Marker(store, root.transform(), "BackwardPos", {0, 0.5f, -0.5f});
  Marker(store, root.transform(), "LeftPos", {-0.5f, 0.5f, 0});
  Marker(store, root.transform(), "RightPos", {0.5f, 0.5f, 0});
  AddSurface(store, root, data.cube);
  return root;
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

// The pawn: a base and a head under "ScaleObj", which squashes from the character's feet.
void BuildPawn(Scene& scene, GameObject& character, PlayerController& player) {
  GameObject& scaleObj = scene.CreateObject("ScaleObj", &character.transform());
  scaleObj.transform().set_localPosition({0.0f, -0.5f * kCharacterHeight, 0.0f});
  Mesh(scene, scaleObj.transform(), "Base", engine::MeshKind::PawnBase, palette::kCharacter,
       {0, 0.31f, 0}, {0.52f, 0.62f, 0.52f});
  GameObject& upper = scene.CreateObject("UpperPart", &scaleObj.transform());
  upper.transform().set_localPosition({0.0f, 0.62f, 0.0f});
  Mesh(scene, upper.transform(), "Head", engine::MeshKind::PawnHead, palette::kCharacter,
       {0, 0.2f, 0}, glm::vec3(0.4f));
  player.ScaleObj = scaleObj.transform();
  player.UpperPart = upper.transform();
}

void BuildChargeEffect(Scene& scene, GameObject& character) {
  GameObject& effect = scene.CreateObject("Effect", &character.transform());
  auto& charge = effect.AddComponent<engine::ParticleSystem>();
  charge.style = engine::ParticleStyle::Gather;
  charge.loop = true;
  charge.duration = 1.0f;
  charge.colors = {palette::kChargeA, palette::kChargeB};
  effect.SetActive(false);
}

void AddJumpSounds(Scene& scene, GameObject& character, PlayerController& player,
                   const GameSounds& sounds) {
  GameObject& jumpAudio = scene.CreateObject("JumpAudio", &character.transform());
  player.JumpaudioSource = jumpAudio.AddComponent<engine::AudioSource>();
  player.hitClip = sounds.landing;
  player.centerHitClip = sounds.landing;
  player.failHitClip = sounds.fall;
  player.longPressClip = sounds.press;
  player.jumpClip = sounds.jump;
}

// Flying pickups end in front of the camera, over their counters at the screen's top left.
void AddPickupTargets(Scene& scene, GameObject& camera, float fieldOfView) {
  const float reach = kPickupEndDepth * std::tan(glm::radians(fieldOfView) * 0.5f);
  const auto overCounter = [&](glm::vec2 fromTopLeft) {
    const glm::vec2 canvasPoint = fromTopLeft + glm::vec2(0.0f, layout::kCanvas.y);
    const glm::vec2 ndc = canvasPoint / layout::kCanvas * 2.0f - 1.0f;
    return glm::vec3(ndc.x * reach * (layout::kCanvas.x / layout::kCanvas.y), ndc.y * reach,
                     -kPickupEndDepth);
  };
  Marker(scene, camera.transform(), "DiaPos", overCounter(layout::kDiamondIcon));
  Marker(scene, camera.transform(), "CoinPos", overCounter(layout::kCoinIcon));
}

}  // namespace

std::vector<engine::Ref<GameObject>> BuildBlockTemplates(
    Scene& scene, const std::vector<BlockTemplateData>& templates) {
  std::vector<engine::Ref<GameObject>> refs;
  for (const BlockTemplateData& t : templates) {
    refs.emplace_back(BuildBlockTemplate(scene.templates(), t));
  }
  return refs;
}

Course BuildCourse(Scene& scene, const SpawnerTuning& tuning,
                   const std::vector<engine::Ref<GameObject>>& templates) {
  GameObject& spawnerObject = scene.CreateObject("BlockSpawner");
  auto& spawner = spawnerObject.AddComponent<BlockSpawner>();
  ApplyTuning(spawner, tuning);
  spawner.blockTemplates = templates;
  GameObject& first = scene.engine().Instantiate(*templates.front(), &spawnerObject.transform());
  spawner.CurrentBlock = first;
  return {.spawner = &spawner, .firstBlock = &first};
}

PlayerController& BuildCharacter(Scene& scene, const PlayerTuning& tuning, GameObject& block,
                                 const GameSounds& sounds) {
  const float top = block.transform().Find("TopPos")->position().y;
  GameObject& character = scene.CreateObject("Player");
  character.set_tag("Player");
  character.transform().set_position({0.0f, top + 0.5f * kCharacterHeight, 0.0f});
  auto& player = character.AddComponent<PlayerController>();
  ApplyTuning(player, tuning);
  character.AddComponent<engine::AudioSource>();
  auto& body = character.AddComponent<engine::Rigidbody>();
  body.set_constraints(engine::RigidbodyConstraints::FreezePositionX |
                       engine::RigidbodyConstraints::FreezePositionZ |
                       engine::RigidbodyConstraints::FreezeRotation);
  auto& capsule = character.AddComponent<engine::CapsuleCollider>();
  capsule.radius = kCharacterRadius;
  capsule.height = kCharacterHeight;
  BuildPawn(scene, character, player);
  BuildChargeEffect(scene, character);
  AddJumpSounds(scene, character, player, sounds);
  return player;
}

GameObject& BuildCamera(Scene& scene, const CameraTuning& tuning, const Transform& character,
                        BlockDir next) {
  GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.AddComponent<engine::Camera>().fieldOfView = tuning.fieldOfView;
  const glm::vec3 me = character.position();
  const glm::vec2 offset = CameraOffset(next);
  cameraObject.transform().set_position({me.x + offset.x, me.y + tuning.height, me.z - offset.y});
  cameraObject.transform().set_localEulerAngles(tuning.rotation);
  AddPickupTargets(scene, cameraObject, tuning.fieldOfView);
  return cameraObject;
}

GameObject& BuildLight(Scene& scene, const LightTuning& tuning) {
  GameObject& light = scene.CreateObject("Directional Light");
  light.AddComponent<engine::Light>();
  light.transform().set_localEulerAngles(tuning.rotation);
  return light;
}

GameObject& BuildGround(Scene& scene) {
  GameObject& ground = scene.CreateObject("Ground");
  ground.transform().set_position({0.0f, -14.0f, 0.0f});
  ground.transform().set_localScale({400.0f, 1.0f, 400.0f});
  auto& plane = ground.AddComponent<engine::MeshRenderer>();
  plane.mesh = engine::MeshKind::Plane;
  plane.color = palette::kGround;
  plane.castShadows = false;
  ground.AddComponent<engine::BoxCollider>().size = {1.0f, 0.02f, 1.0f};
  return ground;
}

}  // namespace tessaro

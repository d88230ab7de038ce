// The course, the character, the camera, the light and the ground of a playable world.
#include "game/scenes/World.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/DataError.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/art/Art.h"
#include "game/art/Palette.h"
#include "game/core/Block.h"
#include "game/core/CourseMotion.h"
#include "game/core/DifficultyCalculator.h"
#include "game/data/SceneData.h"
#include "game/screens/Layout.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Transform;

// The character's body: a capsule one unit tall, its origin at its middle.
constexpr float kCharacterRadius = 0.26f;
constexpr float kCharacterHeight = 1.0f;
// The camera's field of view is set for a 9:16 portrait phone; narrower windows widen it.
constexpr float kFramedAspect = 9.0f / 16.0f;
// The flying pickups end this far in front of the camera.
constexpr float kPickupEndDepth = 5.0f;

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
  // A block is copied at every landing and the oldest removed: removed ones are set up again.
  root.set_reusesCopies(true);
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
  AddSurface(store, root, data.cube);
  // Play puts a pickup on a block and a star card's confetti over it.
  constexpr size_t kPutOnABlock = 2;
  root.transform().ReserveChildren(root.transform().childCount() + kPutOnABlock);
  return root;
}

// The pawn: a base and a head under "ScaleObj", which squashes from the character's feet.
void BuildPawn(Scene& scene, Character& character) {
  GameObject& scaleObj = scene.CreateObject("ScaleObj", &character.root->transform());
  scaleObj.transform().set_localPosition({0.0f, -0.5f * kCharacterHeight, 0.0f});
  Mesh(scene, scaleObj.transform(), "Base", art::PawnBase(), palette::kCharacter, {0, 0.31f, 0},
       {0.52f, 0.62f, 0.52f});
  GameObject& upper = scene.CreateObject("UpperPart", &scaleObj.transform());
  upper.transform().set_localPosition({0.0f, 0.62f, 0.0f});
  Mesh(scene, upper.transform(), "Head", art::PawnHead(), palette::kCharacter, {0, 0.2f, 0},
       glm::vec3(0.4f));
  character.scaleObj = &scaleObj.transform();
  character.upperPart = &upper.transform();
}

// The charge made visible from the camera: the light gathering round the character spreads
// wider, grows and brightens the longer the press is held (it is on only while pressed).
class ChargeGlow final : public engine::Behaviour<ChargeGlow> {
 public:
  static constexpr float kFullSeconds = 1.5f;  // the press tone rises over as long

 protected:
  void OnEnable() override {
    held_ = 0.0f;
    Show(0.0f);
  }
  void Update() override {
    held_ += engine().time().deltaTime;
    Show(std::min(held_ / kFullSeconds, 1.0f));
  }

 private:
  void Show(float charge) {
    auto* particles = gameObject().GetComponent<engine::ParticleSystem>();
    if (!particles) return;
    particles->radius = 0.7f + 0.8f * charge;
    particles->size = 0.10f + 0.14f * charge;
    particles->duration = 1.0f - 0.45f * charge;  // arriving faster
    const glm::vec4 white(1.0f);
    particles->colors = {glm::mix(palette::kChargeA, white, 0.1f * charge),
                         glm::mix(palette::kChargeB, white, 0.6f * charge)};
    for (glm::vec4& c : particles->colors) c.w = 0.55f + 0.45f * charge;
  }
  float held_ = 0.0f;
};

void BuildChargeEffect(Scene& scene, GameObject& character) {
  GameObject& effect = scene.CreateObject("Effect", &character.transform());
  auto& charge = effect.AddComponent<engine::ParticleSystem>();
  charge.style = engine::ParticleStyle::Gather;
  charge.loop = true;
  charge.duration = 1.0f;
  charge.count = 32;
  charge.colors = {palette::kChargeA, palette::kChargeB};
  effect.AddComponent<ChargeGlow>();
  effect.SetActive(false);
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

void RequireCourseInView(const CameraTuning& tuning,
                         const std::vector<BlockTemplateData>& templates, const std::string& file) {
  if (templates.empty()) return;  // the templates' own check refuses that
  const glm::quat rotation = engine::EulerToQuat(tuning.rotation);
  const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, -1.0f);
  // A camera that looks level or up sees the sky, whatever its height and lens.
  if (forward.y > -0.05f) {
    throw engine::DataError(file, "Camera.rotation", "a rotation that looks down on the course");
  }
  // The starting block is a copy of the first template on the origin; the far side of the next
  // one lies at most the course's widest gap and a template's width beyond its edge.
  const glm::vec3 first = templates.front().scale;
  float largest = 0.0f;
  for (const BlockTemplateData& t : templates) largest = std::max({largest, t.scale.x, t.scale.z});
  const float top = first.y;
  const glm::vec3 character(0.0f, top + 0.5f * kCharacterHeight, 0.0f);
  const float reach =
      0.5f * std::max(first.x, first.z) + DifficultyCalculator::maxDistEnd + largest;
  engine::Camera lens;
  lens.fieldOfView = tuning.fieldOfView;
  lens.fitAspect = kFramedAspect;
  const glm::vec3 standBack = rotation * glm::vec3(0.0f, 0.0f, tuning.distance);
  for (BlockDir dir : {BlockDir::Forward, BlockDir::Left}) {
    const glm::vec3 eye = CameraPlace(character, dir, tuning.height, standBack);
    const glm::mat4 view =
        glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(glm::mat4(1.0f), -eye);
    const glm::vec3 ahead = dir == BlockDir::Forward ? glm::vec3(0, 0, 1) : glm::vec3(-1, 0, 0);
    const glm::vec3 points[] = {glm::vec3(0.0f, top, 0.0f), glm::vec3(0.0f, 0.0f, 0.0f),
                                glm::vec3(0.0f, top, 0.0f) + ahead * reach};
    for (const glm::ivec2 screen : {glm::ivec2(9, 16), glm::ivec2(16, 9)}) {
      const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
      const glm::mat4 projection = glm::perspective(glm::radians(lens.FieldOfViewFor(aspect)),
                                                    aspect, lens.nearClip, lens.farClip);
      for (const glm::vec3& point : points) {
        const glm::vec4 clip = projection * view * glm::vec4(point, 1.0f);
        const bool inside = clip.w > lens.nearClip && std::abs(clip.x) < clip.w &&
                            std::abs(clip.y) < clip.w && std::abs(clip.z) < clip.w;
        if (inside) continue;
        // A camera no higher than the character is the likeliest fault; else the whole set.
        throw engine::DataError(
            file, tuning.height <= 0.0f ? "Camera.height" : "Camera",
            std::string("a height, rotation, distance and fieldOfView that show the starting "
                        "block and the next one of a fresh course on a ") +
                (screen.x < screen.y ? "9:16" : "16:9") + " screen, the next block " +
                (dir == BlockDir::Forward ? "ahead" : "to the left") + " (this camera does not)");
      }
    }
  }
}

glm::vec3 CameraStandBack(const engine::GameObject& camera, float distance) {
  return camera.transform().rotation() * glm::vec3(0.0f, 0.0f, distance);
}

Course BuildCourse(Scene& scene, const std::vector<BlockTemplateData>& templates) {
  Course course;
  course.templates.reserve(templates.size());
  for (const BlockTemplateData& t : templates) {
    GameObject& tmpl = BuildBlockTemplate(scene.templates(), t);
    scene.engine().KeepCopiesReady(tmpl, kBlocksInPlay);
    course.templates.emplace_back(tmpl);
  }
  course.spawner = &scene.CreateObject("BlockSpawner");
  course.spawner->transform().ReserveChildren(kBlocksInPlay);
  course.firstBlock =
      &scene.engine().Instantiate(*course.templates.front(), &course.spawner->transform());
  return course;
}

Character BuildCharacter(Scene& scene, GameObject& block) {
  const float top = block.transform().Find("TopPos")->position().y;
  Character character;
  GameObject& root = scene.CreateObject("Player");
  character.root = &root;
  root.set_tag("Player");
  root.transform().set_position({0.0f, top + 0.5f * kCharacterHeight, 0.0f});
  root.AddComponent<engine::AudioSource>();
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.set_constraints(engine::RigidbodyConstraints::FreezePositionX |
                       engine::RigidbodyConstraints::FreezePositionZ |
                       engine::RigidbodyConstraints::FreezeRotation);
  auto& capsule = root.AddComponent<engine::CapsuleCollider>();
  capsule.radius = kCharacterRadius;
  capsule.height = kCharacterHeight;
  BuildPawn(scene, character);
  BuildChargeEffect(scene, root);
  GameObject& jumpAudio = scene.CreateObject("JumpAudio", &root.transform());
  character.jumpAudio = &jumpAudio.AddComponent<engine::AudioSource>();
  return character;
}

GameObject& BuildCamera(Scene& scene, const CameraTuning& tuning, const Transform& character,
                        BlockDir next) {
  GameObject& cameraObject = scene.CreateObject("Main Camera");
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = tuning.fieldOfView;
  camera.fitAspect = kFramedAspect;
  cameraObject.transform().set_localEulerAngles(tuning.rotation);
  cameraObject.transform().set_position(CameraPlace(
      character.position(), next, tuning.height, CameraStandBack(cameraObject, tuning.distance)));
  AddPickupTargets(scene, cameraObject, tuning.fieldOfView);
  // A touched pickup flies under the camera to its counter: at most one rides on each block.
  cameraObject.transform().ReserveChildren(cameraObject.transform().childCount() + kBlocksInPlay);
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
  plane.mesh = engine::PrimitiveMesh(engine::MeshKind::Plane);
  plane.color = palette::kGround;
  plane.castShadows = false;
  ground.AddComponent<engine::BoxCollider>().size = {1.0f, 0.02f, 1.0f};
  return ground;
}

}  // namespace tessaro

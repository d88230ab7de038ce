// Resource templates, loaded by name during play.
#include "game/scenes/Resources.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/art/Art.h"
#include "game/art/Palette.h"
#include "game/core/Block.h"
#include "game/core/FloatingLabel.h"
#include "game/core/ObjectRotate.h"
#include "game/core/PlayerController.h"
#include "game/data/SceneData.h"
#include "game/progression/LevelHandler.h"
#include "game/scenes/World.h"

namespace tessaro {

namespace {

using engine::GameObject;

constexpr float kRingSeconds = 0.5f;  // the landing's ring plays this long, then goes
// Jumps shorter than this are not played: a tuning that has them gets the copies of landings
// past these made in play.
constexpr float kShortestJump = 0.1f;

// A pickup: a root whose first child carries the trigger, spins, and holds the mesh.
void BuildPickup(GameObject& root, const char* tag, const engine::Mesh& mesh, glm::vec4 color,
                 glm::vec3 meshScale, glm::vec3 meshTilt, const PickupSpinTuning& spin) {
  root.set_reusesCopies(true);
  root.AddComponent<DiamondAndCoins>();
  engine::Scene& store = root.scene();
  GameObject& pickup = store.CreateObject("Pickup", &root.transform());
  pickup.set_tag(tag);
  auto& trigger = pickup.AddComponent<engine::SphereCollider>();
  trigger.radius = 0.26f;
  trigger.isTrigger = true;
  Tune(pickup.AddComponent<ObjectRotate>(), spin);
  GameObject& shape = store.CreateObject("Mesh", &pickup.transform());
  shape.transform().set_localScale(meshScale);
  shape.transform().set_localEulerAngles(meshTilt);
  auto& renderer = shape.AddComponent<engine::MeshRenderer>();
  renderer.mesh = mesh;
  renderer.color = color;
}

// A one-shot effect's copy goes once it has played: a landing leaves no object behind.
class EndWithEffect final : public engine::Behaviour<EndWithEffect> {
 protected:
  void Update() override {
    const auto* particles = gameObject().GetComponent<engine::ParticleSystem>();
    if (particles && !particles->isPlaying()) engine().Destroy(gameObject());
  }
};

// Confetti for the star card: it bursts where the card is about to appear, in the middle of the
// screen in front of the camera (not above a block that may sit in a corner of the view),
// spreading about as far as the card's edges. It keeps its place on the screen while the
// camera still glides after the landing.
class AroundTheCard final : public engine::Behaviour<AroundTheCard> {
 protected:
  void Update() override {
    const auto* player = engine().FindObjectOfType<PlayerController>();
    const engine::Camera* camera = player ? player->mainCam.get() : nullptr;
    if (!camera) return;
    const engine::Transform& eye = camera->transform();
    const glm::vec3 forward = eye.rotation() * glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 up = eye.rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    transform().set_position(eye.position() + forward * kDepth - up * kBelow);
  }

 private:
  static constexpr float kDepth = 14.0f;  // world units in front of the camera
  static constexpr float kBelow = 0.5f;   // the pieces fly up first, then flutter down
};

engine::ParticleSystem& BuildEffect(GameObject& root, engine::ParticleStyle style, float duration) {
  auto& particles = root.AddComponent<engine::ParticleSystem>();
  particles.style = style;
  particles.duration = duration;
  particles.loop = false;
  return particles;
}

}  // namespace

void DefineGameResources(engine::Engine& engine, const GameSceneData& data) {
  const PickupSpinTuning spin = data.pickupSpin;
  // The label, the pickups and the ring come with every landing and go soon after: removed
  // copies are set up again rather than made anew.
  engine.DefineResource("scoreLable", [](GameObject& root) {
    root.set_reusesCopies(true);
    auto& rect = root.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {320.0f, 120.0f};
    root.transform().set_localPosition({0.0f, 260.0f, 0.0f});
    auto& text = root.AddComponent<engine::Text>();
    text.fontSize = 84.0f;
    text.bold = true;
    text.color = palette::kAccent;
    text.raycastTarget = false;
  });
  engine.DefineResource("Diamond", [=](GameObject& root) {
    BuildPickup(root, "Diamond", art::Diamond(), palette::kDiamond, glm::vec3(0.34f),
                glm::vec3(0.0f), spin);
  });
  engine.DefineResource("Coin", [=](GameObject& root) {
    BuildPickup(root, "Coin", art::Coin(), palette::kCoin, {0.36f, 0.36f, 0.36f},
                {90.0f, 0.0f, 0.0f}, spin);
  });
  engine.DefineResource("Star", [](GameObject& root) {
    root.set_reusesCopies(true);  // the star card lays its row out anew each time it opens
    root.AddComponent<engine::RectTransform>().sizeDelta = {110.0f, 110.0f};
    auto& image = root.AddComponent<engine::Image>();
    image.sprite = "star_empty";
    image.color = palette::kGold;
  });
  // The ring a landing on a new block throws out over the block's top.
  engine.DefineResource("HitEffect", [](GameObject& root) {
    root.set_reusesCopies(true);
    engine::ParticleSystem& ring = BuildEffect(root, engine::ParticleStyle::Burst, kRingSeconds);
    ring.count = 32;
    ring.radius = 1.2f;
    ring.speed = 2.8f;
    ring.size = 0.17f;
    ring.gravity = 1.2f;
    // White and a light teal: one of the two stands out on every block's top colour.
    ring.colors = {glm::vec4(1.0f), palette::kBurst};
    root.AddComponent<EndWithEffect>();
  });
  // Confetti wide enough to show all round the star card that covers the middle of the screen.
  engine.DefineResource("CongratulationEffect", [](GameObject& root) {
    root.set_reusesCopies(true);  // it goes with the block it burst over
    engine::ParticleSystem& confetti = BuildEffect(root, engine::ParticleStyle::Confetti, 1.2f);
    confetti.count = 110;
    confetti.speed = 3.6f;
    confetti.size = 0.16f;
    confetti.gravity = 2.0f;
    root.AddComponent<AroundTheCard>();
  });
}

namespace {

// Landings come one a jump at the fastest: what a landing leaves for a while overlaps what the
// landings within that while leave.
size_t LandingsWithin(float seconds, float jumpSeconds) {
  return static_cast<size_t>(std::ceil(seconds / std::max(jumpSeconds, kShortestJump)));
}

}  // namespace

size_t MostFloatingLabels(float jumpSeconds) {
  // a landing's points, and the coins and the diamonds banked at the end of a segment
  return LandingsWithin(kLabelFlightSeconds, jumpSeconds) + 2;
}

void LoadLandingResources(engine::Engine& engine, const GameSceneData& data, float jumpSeconds) {
  const auto landingsWithin = [jumpSeconds](float seconds) {
    return LandingsWithin(seconds, jumpSeconds);
  };
  const size_t stars = MostStars(data.levels);
  // The most copies of each that play holds at once, made with the scene (they are kept for the
  // life of the game, so only the first scene makes them).
  const std::pair<const char*, size_t> inPlay[] = {
      {"scoreLable", MostFloatingLabels(jumpSeconds)},
      // one on a block at most, flying from it on a touch while the block is still in play
      {"Diamond", kBlocksInPlay},
      {"Coin", kBlocksInPlay},
      // one for the frame in which the oldest ends: it is removed at the frame's end
      {"HitEffect", landingsWithin(kRingSeconds) + 1},
      // a level's row of stars on the start screen and on the star card, and the card's row
      // it replaces, which goes in the same frame
      {"Star", 3 * stars},
      // a star card's confetti goes with the block it burst over, and a card opens at a landing
      {"CongratulationEffect", kBlocksInPlay},
  };
  for (const auto& [name, count] : inPlay) {
    if (const GameObject* tmpl = engine.LoadResource(name)) engine.KeepCopiesReady(*tmpl, count);
  }
}

}  // namespace tessaro

#include "game/art/Art.h"

#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/ui/SpriteShape.h"
#include "engine/ui/UiSystem.h"

namespace tessaro::art {

namespace {

// The character's body: a wide rounded foot, a waist, and a collar under the head.
engine::LatheProfile PawnBaseProfile() {
  engine::LatheProfile p{{0.0f, -0.5f}};
  constexpr int kFoot = 5;
  for (int i = 0; i <= kFoot; ++i) {
    const float a = glm::half_pi<float>() * static_cast<float>(i) / kFoot;
    p.emplace_back(0.38f + 0.12f * std::sin(a), -0.5f + 0.12f * (1.0f - std::cos(a)));
  }
  p.insert(p.end(), {{0.46f, -0.3f},
                     {0.36f, -0.16f},
                     {0.28f, 0.02f},
                     {0.23f, 0.22f},
                     {0.21f, 0.34f},
                     {0.3f, 0.38f},
                     {0.33f, 0.43f},
                     {0.28f, 0.5f},
                     {0.0f, 0.5f}});
  return p;
}

// A gold coin seen edge-on: a raised rim around a slightly sunken face on both sides.
engine::LatheProfile CoinProfile() {
  return {{0.0f, -0.07f}, {0.36f, -0.07f}, {0.4f, -0.1f},  {0.5f, -0.1f},
          {0.5f, 0.1f},   {0.4f, 0.1f},    {0.36f, 0.07f}, {0.0f, 0.07f}};
}

// A cut gem: a pointed pavilion below a wide girdle, a flat table on top.
engine::LatheProfile DiamondProfile() {
  return {{0.0f, -0.5f}, {0.5f, 0.08f}, {0.5f, 0.18f}, {0.3f, 0.5f}, {0.0f, 0.5f}};
}

// The screens' sprites, each composed on the square from -1 to 1 (y up).
using engine::ShapeMode;
using engine::SpriteShape;
constexpr float kPi = glm::pi<float>();

glm::vec2 Polar(float radius, float angle) {
  return radius * glm::vec2(std::cos(angle), std::sin(angle));
}

// A five-pointed star lit from the left: the right half of each arm in shadow.
SpriteShape StarSprite() {
  const glm::vec2 centre{0.0f, -0.06f};
  SpriteShape star;
  star.Star(centre, 5, 0.9f, 0.48f, 0.06f, {.shade = 1.08f});
  for (int arm = 0; arm < 5; ++arm) {
    const float tip = kPi / 2.0f + 2.0f * kPi / 5.0f * static_cast<float>(arm);
    star.Polygon({centre, centre + Polar(1.3f, tip - kPi / 5.0f), centre + Polar(1.3f, tip)}, 0.0f,
                 {.mode = ShapeMode::Paint, .shade = 0.9f});
  }
  return star;
}

// A star still to be won: its outline over a faint fill.
SpriteShape StarOutlineSprite() {
  return SpriteShape()
      .Star({0.0f, -0.06f}, 5, 0.9f, 0.48f, 0.06f, {.opacity = 0.22f})
      .Star({0.0f, -0.06f}, 5, 0.9f, 0.48f, 0.06f, {.outline = 0.14f});
}

// A coin face: a raised rim, an inner groove and a glint on its upper left.
SpriteShape CoinSprite() {
  return SpriteShape()
      .Disc({0.0f, 0.0f}, 0.95f)
      .Ring({0.0f, 0.0f}, 0.88f, 0.12f, {.mode = ShapeMode::Paint, .shade = 0.84f})
      .Ring({0.0f, 0.0f}, 0.56f, 0.05f, {.mode = ShapeMode::Paint, .shade = 0.86f})
      .Arc({0.1f, -0.1f}, 0.62f, 0.05f, 1.862f, 0.845f,
           {.mode = ShapeMode::Paint, .shade = 1.5f, .opacity = 0.8f});
}

// A cut stone seen from the side: a bright table, lit crown facets, a pavilion half in shade.
SpriteShape GemSprite() {
  return SpriteShape()
      .Polygon({{-0.52f, 0.6f}, {0.52f, 0.6f}, {0.95f, 0.22f}, {0.0f, -0.86f}, {-0.95f, 0.22f}},
               0.0f, {.shade = 0.95f})
      .Polygon({{0.055f, 0.22f}, {-1.2f, 0.22f}, {-1.2f, -1.0f}, {-0.25f, -1.0f}}, 0.0f,
               {.mode = ShapeMode::Paint, .shade = 0.78f})
      .Polygon({{-1.2f, 0.22f}, {1.2f, 0.22f}, {1.2f, 0.7f}, {-1.2f, 0.7f}}, 0.0f,
               {.mode = ShapeMode::Paint, .shade = 1.05f})
      .Polygon({{-0.265f, 0.7f}, {0.265f, 0.7f}, {0.433f, 0.22f}, {-0.433f, 0.22f}}, 0.0f,
               {.mode = ShapeMode::Paint, .shade = 1.3f});
}

// A loudspeaker: a box and its cone, facing right.
SpriteShape SpeakerSprite() {
  return SpriteShape()
      .RoundBox({-0.6f, 0.0f}, {0.18f, 0.24f}, 0.05f)
      .Polygon({{-0.46f, -0.24f}, {-0.06f, -0.62f}, {-0.06f, 0.62f}, {-0.46f, 0.24f}});
}

SpriteShape SoundOnSprite() {
  return SpeakerSprite()
      .Arc({-0.1f, 0.0f}, 0.45f, 0.07f, 0.0f, 0.85f)
      .Arc({-0.1f, 0.0f}, 0.78f, 0.07f, 0.0f, 0.85f);
}

SpriteShape SoundOffSprite() {
  const glm::vec2 c{0.52f, 0.0f};
  return SpeakerSprite()
      .Segment(c + glm::vec2(-0.26f, -0.26f), c + glm::vec2(0.26f, 0.26f), 0.08f)
      .Segment(c + glm::vec2(-0.26f, 0.26f), c + glm::vec2(0.26f, -0.26f), 0.08f);
}

// A cog of eight flat teeth around a hole.
SpriteShape GearSprite() {
  SpriteShape gear;
  gear.Disc({0.0f, 0.0f}, 0.58f);
  for (int tooth = 0; tooth < 8; ++tooth) {
    const float a = 2.0f * kPi / 8.0f * static_cast<float>(tooth);
    gear.Polygon({Polar(0.5f, a - 0.27f), Polar(0.86f, a - 0.137f), Polar(0.86f, a + 0.137f),
                  Polar(0.5f, a + 0.27f)});
  }
  return gear.Disc({0.0f, 0.0f}, 0.3f, {.mode = ShapeMode::Cut});
}

// Three rising bars: the leaderboard.
SpriteShape BarsSprite() {
  return SpriteShape()
      .RoundBox({-0.6f, -0.35f}, {0.2f, 0.4f}, 0.06f)
      .RoundBox({0.0f, -0.1f}, {0.2f, 0.65f}, 0.06f)
      .RoundBox({0.6f, -0.5f}, {0.2f, 0.25f}, 0.06f);
}

// An arrow pointing left.
SpriteShape BackSprite() {
  return SpriteShape()
      .Segment({0.05f, 0.55f}, {-0.5f, 0.0f}, 0.11f)
      .Segment({-0.5f, 0.0f}, {0.05f, -0.55f}, 0.11f)
      .Segment({-0.45f, 0.0f}, {0.6f, 0.0f}, 0.11f);
}

// A rounded triangle pointing right.
SpriteShape PlaySprite() {
  return SpriteShape().Polygon({{-0.4f, -0.62f}, {0.68f, 0.0f}, {-0.4f, 0.62f}}, 0.1f);
}

SpriteShape SmileSprite() {
  constexpr engine::ShapeStyle kFeature{.mode = ShapeMode::Paint, .shade = 0.3f};
  return SpriteShape()
      .Disc({0.0f, 0.0f}, 0.95f)
      .Disc({-0.32f, 0.25f}, 0.12f, kFeature)
      .Disc({0.32f, 0.25f}, 0.12f, kFeature)
      .Arc({0.0f, 0.12f}, 0.52f, 0.07f, -kPi / 2.0f, 1.134f, kFeature);
}

SpriteShape CircleSprite() {
  return SpriteShape().Disc({0.0f, 0.0f}, 0.95f);
}

struct Sprite {
  const char* name;
  SpriteShape (*shape)();
};

const std::vector<Sprite>& Sprites() {
  static const std::vector<Sprite> kSprites = {
      {"star", StarSprite},        {"star_empty", StarOutlineSprite},
      {"coin", CoinSprite},        {"diamond", GemSprite},
      {"sound_on", SoundOnSprite}, {"sound_off", SoundOffSprite},
      {"settings", GearSprite},    {"leaderboard", BarsSprite},
      {"back", BackSprite},        {"play", PlaySprite},
      {"smile", SmileSprite},      {"circle", CircleSprite},
  };
  return kSprites;
}

}  // namespace

const engine::Mesh& PawnBase() {
  static const engine::Mesh kMesh = engine::MakeMesh(engine::BuildLathe(PawnBaseProfile(), 24));
  return kMesh;
}

const engine::Mesh& PawnHead() {
  static const engine::Mesh kMesh =
      engine::MakeMesh(engine::BuildLathe(engine::SphereProfile(10), 16));
  return kMesh;
}

const engine::Mesh& Diamond() {
  // Eight flat sides catch the light one facet at a time as the gem spins.
  static const engine::Mesh kMesh = engine::MakeMesh(engine::BuildLathe(DiamondProfile(), 8));
  return kMesh;
}

const engine::Mesh& Coin() {
  static const engine::Mesh kMesh =
      engine::MakeMesh(engine::BuildLathe(CoinProfile(), 32, engine::LatheWalls::Round));
  return kMesh;
}

void RegisterSprites(engine::UiSystem& ui) {
  for (const Sprite& sprite : Sprites()) ui.RegisterSprite(sprite.name, sprite.shape());
}

}  // namespace tessaro::art

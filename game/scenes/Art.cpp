#include "game/scenes/Art.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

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
  using engine::SpriteShape;
  ui.RegisterSprite("star", SpriteShape::Star);
  ui.RegisterSprite("star_empty", SpriteShape::StarOutline);
  ui.RegisterSprite("coin", SpriteShape::RimmedDisc);
  ui.RegisterSprite("diamond", SpriteShape::Gem);
  ui.RegisterSprite("sound_on", SpriteShape::SpeakerOn);
  ui.RegisterSprite("sound_off", SpriteShape::SpeakerOff);
  ui.RegisterSprite("settings", SpriteShape::Gear);
  ui.RegisterSprite("leaderboard", SpriteShape::Bars);
  ui.RegisterSprite("back", SpriteShape::ArrowBack);
  ui.RegisterSprite("play", SpriteShape::Triangle);
  ui.RegisterSprite("smile", SpriteShape::Smile);
  ui.RegisterSprite("circle", SpriteShape::Circle);
}

}  // namespace tessaro::art

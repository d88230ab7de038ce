#pragma once

#include "engine/render/MeshBuilder.h"

namespace engine {
class UiSystem;
}

// The game's own pictures: the character's pawn, the pickups and the sprites of its screens.
namespace tessaro::art {

// Each one unit across in x and z and centred on its origin, like the engine's own shapes,
// made once and shared.
const engine::Mesh& PawnBase();
const engine::Mesh& PawnHead();
const engine::Mesh& Diamond();
const engine::Mesh& Coin();

// Names the sprites the screens use ("star", "coin", "settings", ...).
void RegisterSprites(engine::UiSystem& ui);

}  // namespace tessaro::art

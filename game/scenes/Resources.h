#pragma once

#include <cstddef>

namespace engine {
class Engine;
}  // namespace engine

namespace tessaro {

struct GameSceneData;

// The resource templates loaded by name: "scoreLable", "Diamond", "Coin", "Star",
// "HitEffect" and "CongratulationEffect".
void DefineGameResources(engine::Engine& engine, const GameSceneData& data);

// Builds the templates that landings and the star card copy, with the scene rather than at the
// first landing that needs one (a coin's mesh is a few hundred allocations), each with as many
// copies ready as play can hold at once, landings coming no faster than one in `jumpSeconds`.
void LoadLandingResources(engine::Engine& engine, const GameSceneData& data, float jumpSeconds);
// The most floating labels ("scoreLable") that play holds at once, landings coming no faster
// than one in `jumpSeconds`.
size_t MostFloatingLabels(float jumpSeconds);

}  // namespace tessaro

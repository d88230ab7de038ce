#pragma once

namespace engine {
class Engine;
}  // namespace engine

namespace tessaro {

struct GameSceneData;

// The resource templates loaded by name: "scoreLable", "Diamond", "Coin", "Star",
// "HitEffect" and "CongratulationEffect".
void DefineGameResources(engine::Engine& engine, const GameSceneData& data);

}  // namespace tessaro

#include "game/scenes/Scenes.h"

#include "engine/core/Engine.h"

namespace tessaro {

void RegisterScenes(engine::Engine& engine) {
  engine.RegisterScene(kBootScene, [](engine::Scene& scene) { scene.CreateObject("Boot"); });
}

}  // namespace tessaro

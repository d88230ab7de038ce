#pragma once

#include <optional>

namespace engine {
class Scene;
}  // namespace engine

namespace tessaro {

class TextTable;

// The scene "Boot": the title on the sky while the next scene loads.
void BuildBootScene(engine::Scene& scene, std::optional<int> language, const TextTable& texts);
// The title alone on the sky, shown while a scene loads.
void BuildTitleCard(engine::Scene& scene, const TextTable& texts);

}  // namespace tessaro

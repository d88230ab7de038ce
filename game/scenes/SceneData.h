#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/Json.h"
#include "game/progression/LevelHandler.h"

namespace tessaro {

struct BlockTemplateData {
  int id = 0;
  bool cube = true;  // box-shaped; otherwise cylindrical
  glm::vec3 scale{1.0f};
  glm::vec4 color{1.0f};
  glm::vec4 topColor{1.0f};
};

// The scene "Game"'s tuning, read from data/game.json and data/levels.json and checked: every
// value present and of its type and within its limits. Fields of the components keep their
// own names in the files ("PlayerController": {"EasyScore": ...}).
struct GameSceneData {
  engine::Json player;    // "PlayerController"
  engine::Json spawner;   // "BlockSpawner"
  engine::Json progress;  // "LevelProgressManager"
  glm::vec3 pickupSpin{0.0f};
  float pickupSpinSpeed = 1.0f;
  float cameraHeight = 6.0f;
  glm::vec3 cameraRotation{0.0f};
  float cameraFieldOfView = 40.0f;
  glm::vec3 lightRotation{0.0f};
  std::vector<BlockTemplateData> blockTemplates;
  std::vector<Leveldata> levels;
};

// The folder of the scene data as the game finds it without being told: data/ beside the
// executable (a build folder links it there), else ../share/tessaro/data above it (installed).
// Throws engine::DataError naming every place searched when none holds game.json.
std::filesystem::path DataDir();
// The same search, from the folder of an executable.
std::filesystem::path FindDataDir(const std::filesystem::path& executableFolder);

// Throws engine::DataError naming the file, the field and what was expected.
GameSceneData LoadGameSceneData(const std::filesystem::path& dir);

// The level catalogue alone (data/levels.json), checked the same way.
std::vector<Leveldata> LoadLevelCatalogue(const engine::Json& root, const std::string& file,
                                          int diamondDevider, int coinsDevider, int blocksConstant);

}  // namespace tessaro

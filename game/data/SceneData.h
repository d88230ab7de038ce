#pragma once

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/Json.h"
#include "game/core/PickupSpinTuning.h"
#include "game/core/PlayerTuning.h"
#include "game/core/SpawnerTuning.h"
#include "game/flow/ControllerTuning.h"
#include "game/flow/DailyRewardTuning.h"
#include "game/flow/PotionStoreTuning.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/ProgressTuning.h"
#include "game/tutorial/TutorialPlayerTuning.h"
#include "game/tutorial/TutorialSpawnerTuning.h"

namespace tessaro {

// The scene "Game"'s tuning, one record per component, read from data/game.json and
// data/levels.json and checked once at start-up: every value present, of its type and within
// the range the reader gives it next to its name. Each component holds its record as a base,
// so the scene build applies a record in one assignment and reads no file. Fields keep the
// names the files and the components use. The records of the components live beside them;
// these are the ones that tune what the engine provides (the camera, the light) or the store.

// Applies a tuning record to the component that holds it as its base: Tune(player, data.player).
template <class Tuning>
void Tune(std::type_identity_t<Tuning>& component, const Tuning& tuning) {
  component = tuning;
}

struct StoreLinkTuning {       // "ConstantVariable"
  std::string googleStoreUrl;  // the game's page in the web store, https://; Share copies it
};

struct CameraTuning {   // "Camera"
  float height = 6.0f;  // above the character at the start
  glm::vec3 rotation{0.0f};
  float distance = 0.0f;      // back along the view from where the course's offsets put it
  float fieldOfView = 40.0f;  // vertical, on a 9:16 portrait screen and anything wider
};

struct LightTuning {  // "Light"
  glm::vec3 rotation{0.0f};
};

// The scene "Tutorial": a fixed course that every full charge crosses.
struct TutorialTuning {  // "Tutorial"
  TutorialPlayerTuning player;
  TutorialSpawnerTuning spawner;
};

struct BlockTemplateData {
  int id = 0;
  bool cube = true;  // box-shaped; otherwise cylindrical
  glm::vec3 scale{1.0f};
  glm::vec4 color{1.0f};
  glm::vec4 topColor{1.0f};
};

struct GameSceneData {
  PlayerTuning player;
  SpawnerTuning spawner;
  ProgressTuning progress;
  ControllerTuning gameController;
  DailyRewardTuning dailyReward;
  PotionStoreTuning potionStore;
  StoreLinkTuning storeLinks;
  PickupSpinTuning pickupSpin;
  CameraTuning camera;
  LightTuning light;
  TutorialTuning tutorial;  // the tutorial's course shares the templates, camera and light
  std::vector<BlockTemplateData> blockTemplates;
  std::vector<Leveldata> levels;
};

// The folder of the scene data as the game finds it without being told: data/ beside the
// executable (a build folder links it there), else ../share/tessaro/data above it (installed).
// Throws engine::DataError naming every place searched when none holds game.json.
std::filesystem::path DataDir();
// The same search, from the folder of an executable.
std::filesystem::path FindDataDir(const std::filesystem::path& executableFolder);

// Reads game.json and levels.json from `dir`. Throws engine::DataError naming the
// file, the field, the value found and the range expected.
GameSceneData LoadGameSceneData(const std::filesystem::path& dir);

// The level catalogue alone (data/levels.json), checked the same way; every segment length must
// leave room for the pickups its dividers schedule.
std::vector<Leveldata> LoadLevelCatalogue(const engine::Json& root, const std::string& file,
                                          int diamondDevider, int coinsDevider);

}  // namespace tessaro

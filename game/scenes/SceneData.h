#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/Json.h"
#include "game/core/GameTypes.h"
#include "game/progression/LevelHandler.h"

namespace tessaro {

// The scene "Game"'s tuning, one record per component, read from data/game.json and
// data/levels.json and checked once at start-up: every value present, of its type and within
// the range the reader gives it next to its name. The scene build copies these records and
// reads no file. Fields keep the names the files and the components use.

struct PlayerTuning {  // "PlayerController"
  int EasyScore = 0;
  int MidiumScore = 0;
  int HardScore = 0;
  int EasyCoins = 0;
  int MidiumCoins = 0;
  int HardCoins = 0;
  int EasyDiamond = 0;
  int MidiumDiamond = 0;
  int HardDiamond = 0;
  float shrinkDevider = 1.0f;
  float increaseDevider = 1.0f;
  float jumpPower = 1.0f;
  float jumpDuration = 0.5f;
};

struct SpawnerTuning {  // "BlockSpawner"
  float DiamondMargin = 0.0f;
  float MaxCylinderRadiusRange = 0.0f;
  float MinCylinderRadiusRange = 0.0f;
  float smallSizeProb = 0.0f;
  float mediumSizeProb = 0.0f;
  float bigSizeProb = 0.0f;
  float smallSize = 1.0f;
  float mediumSize = 1.0f;
  float bigSize = 1.0f;
  BlockDir blockDir = BlockDir::Forward;
  float MaxDistance = 0.0f;
  float MinDistance = 0.0f;
  float MinScaleCube = 1.0f;
  float MaxScaleCube = 1.0f;
  float MinScaleCylinder = 1.0f;
  float MaxScaleCylinder = 1.0f;
};

struct ProgressTuning {  // "LevelProgressManager"
  int DiamondDevider = 1;
  int CoinsDevider = 1;
  int BlocksConstant = 1;
  int DiamondScore = 0;
  int TimeForReviewScreen = 0;  // minutes
  int LevelForReviewPopup = 1;
  std::vector<std::string> CongratulationsLevelUp;  // per language; {0} = the new level's name
  std::vector<std::string> CongratulationsReachDes;
  std::vector<std::string> CongratulationsGotStar;
  std::string CompleteStar;  // sprite of a won star
};

struct ControllerTuning {  // "GameController"
  int CoinsNeedForEasy = 0;
  int CoinsNeedForMedium = 0;
  int CoinsNeedForHard = 0;
  std::string ratingLink;  // the store page for rating; {0} = the application identifier
};

struct DailyRewardTuning {  // "DailyRewardHandler"
  int RewardAmount = 1;     // coins given per reward
};

struct PotionStoreTuning {  // "PotionStoreHandler"
  int CoinsNeed = 1;        // price of one revive potion in coins
};

struct StoreLinkTuning {       // "ConstantVariable"
  std::string googleStoreUrl;  // the game's page in the web store, https://; Share copies it
};

struct PickupSpinTuning {  // "ObjectRotate" on the diamond and the coin
  glm::vec3 rotationAngle{0.0f};
  float rotationSpeed = 1.0f;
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
struct TutorialPlayerTuning {  // "TutorialPlayer"
  float increaseDevider = 1.0f;
  float shrinkDevider = 1.0f;
  float jumpPower = 1.0f;
  float jumpDuration = 0.5f;
  float chargerMax = 1.0f;  // the full charge and the length of every jump
};

struct TutorialSpawnerTuning {  // "TutorialBlockSpawner"
  BlockDir blockDir = BlockDir::Forward;
  float DistanceVal = 1.0f;  // equal to chargerMax, so that every full jump lands
};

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

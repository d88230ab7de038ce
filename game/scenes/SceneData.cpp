#include "game/scenes/SceneData.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/data/DataError.h"

namespace tessaro {

namespace {

engine::Json ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw engine::DataError(path.string(), "", "a readable file");
  std::ostringstream text;
  text << in.rdbuf();
  return engine::ParseJson(text.str(), path.string());
}

glm::vec3 RequireVec3(const engine::Json& obj, std::string_view field, const std::string& file) {
  const engine::Json& a = engine::RequireArray(obj, field, file);
  if (a.size() != 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number()) {
    throw engine::DataError(file, std::string(field), "an array of three numbers");
  }
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

std::vector<std::string> RequireLocalised(const engine::Json& obj, std::string_view field,
                                          const std::string& file) {
  const engine::Json& a = engine::RequireArray(obj, field, file);
  if (a.size() < 2 || !a[0].is_string() || !a[1].is_string()) {
    throw engine::DataError(file, std::string(field),
                            "a list of texts with an English and a Chinese entry");
  }
  return {a[0].get<std::string>(), a[1].get<std::string>()};
}

int RequireAtLeast(const engine::Json& obj, std::string_view field, const std::string& file,
                   int minimum) {
  const int v = engine::RequireInt(obj, field, file);
  if (v < minimum) {
    throw engine::DataError(file, std::string(field),
                            "an integer of at least " + std::to_string(minimum));
  }
  return v;
}

// The pickup schedule draws its values from 1 .. length-1 without repeats.
void CheckSchedule(int length, int diamondDevider, int coinsDevider, const std::string& file,
                   const std::string& field) {
  if (length / diamondDevider + length / coinsDevider > std::max(length - 1, 0)) {
    throw engine::DataError(file, field,
                            "a segment long enough for its scheduled pickups (blocks / "
                            "DiamondDevider + blocks / CoinsDevider <= blocks - 1)");
  }
}

StarAchivement ReadStar(const engine::Json& j, const std::string& file, const std::string& at) {
  StarAchivement s;
  s.name = engine::RequireString(j, "name", file);
  const int difficulty = engine::RequireInt(j, "gameDifficulty", file);
  if (difficulty < 0 || difficulty > 3) {
    throw engine::DataError(file, at + ".gameDifficulty", "0 (None) to 3 (HARD)");
  }
  s.gameDifficulty = static_cast<GameDifficulty>(difficulty);
  s.DescriptionL = RequireLocalised(j, "DescriptionL", file);
  s.CheckBlocks = engine::RequireBool(j, "CheckBlocks", file);
  s.Blocks = RequireAtLeast(j, "Blocks", file, 1);
  s.Diamonds = RequireAtLeast(j, "Diamonds", file, 0);
  s.Coins = RequireAtLeast(j, "Coins", file, 0);
  s.score = RequireAtLeast(j, "score", file, 0);
  return s;
}

}  // namespace

std::filesystem::path DataDir() {
  if (const char* dir = std::getenv("TESSARO_DATA_DIR"); dir && *dir) return dir;
  return TESSARO_DATA_DIR;
}

std::vector<Leveldata> LoadLevelCatalogue(const engine::Json& root, const std::string& file,
                                          int diamondDevider, int coinsDevider,
                                          int blocksConstant) {
  const engine::Json& list = engine::RequireArray(root, "leveldatas", file);
  if (list.empty()) throw engine::DataError(file, "leveldatas", "at least one level");
  std::vector<Leveldata> levels;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "leveldatas[" + std::to_string(i) + "]";
    const engine::Json& level = list[i];
    if (!level.is_object()) throw engine::DataError(file, at, "an object");
    Leveldata data;
    data.LevelName = RequireLocalised(level, "LevelName", file);
    const engine::Json& stars = engine::RequireArray(level, "Stars", file);
    if (stars.empty()) throw engine::DataError(file, at + ".Stars", "at least one star goal");
    for (size_t s = 0; s < stars.size(); ++s) {
      const std::string starAt = at + ".Stars[" + std::to_string(s) + "]";
      if (!stars[s].is_object()) throw engine::DataError(file, starAt, "an object");
      data.Stars.push_back(ReadStar(stars[s], file, starAt));
      CheckSchedule(data.Stars.back().Blocks, diamondDevider, coinsDevider, file,
                    starAt + ".Blocks");
    }
    levels.push_back(std::move(data));
  }
  CheckSchedule(blocksConstant, diamondDevider, coinsDevider, file, "BlocksConstant");
  return levels;
}

GameSceneData LoadGameSceneData(const std::filesystem::path& dir) {
  const std::string file = (dir / "game.json").string();
  const engine::Json root = ReadFile(dir / "game.json");
  GameSceneData data;
  data.player = engine::RequireObject(root, "PlayerController", file);
  data.spawner = engine::RequireObject(root, "BlockSpawner", file);
  data.progress = engine::RequireObject(root, "LevelProgressManager", file);

  for (const char* f : {"EasyScore", "MidiumScore", "HardScore", "EasyCoins", "MidiumCoins",
                        "HardCoins", "EasyDiamond", "MidiumDiamond", "HardDiamond"}) {
    engine::RequireInt(data.player, f, file);
  }
  if (engine::RequireFloat(data.player, "shrinkDevider", file) == 0.0f) {
    throw engine::DataError(file, "PlayerController.shrinkDevider", "a number other than 0");
  }
  for (const char* f : {"increaseDevider", "jumpPower", "jumpDuration"}) {
    engine::RequireFloat(data.player, f, file);
  }
  for (const char* f : {"DiamondMargin", "MaxCylinderRadiusRange", "MinCylinderRadiusRange",
                        "smallSizeProb", "mediumSizeProb", "bigSizeProb", "smallSize",
                        "mediumSize", "bigSize", "MaxDistance", "MinDistance", "MinScaleCube",
                        "MaxScaleCube", "MinScaleCylinder", "MaxScaleCylinder"}) {
    engine::RequireFloat(data.spawner, f, file);
  }
  const int dir0 = engine::RequireInt(data.spawner, "blockDir", file);
  if (dir0 != 0 && dir0 != 1) {
    throw engine::DataError(file, "BlockSpawner.blockDir", "0 (Forward) or 1 (Left)");
  }

  const engine::Json& p = data.progress;
  const int diamondDevider = RequireAtLeast(p, "DiamondDevider", file, 1);
  const int coinsDevider = RequireAtLeast(p, "CoinsDevider", file, 1);
  const int blocksConstant = RequireAtLeast(p, "BlocksConstant", file, 1);
  RequireAtLeast(p, "DiamondScore", file, 0);
  RequireAtLeast(p, "TimeForReviewScreen", file, 0);
  RequireAtLeast(p, "LevelForReviewPopup", file, 1);
  for (const char* f :
       {"CongratulationsLevelUp", "CongratulationsReachDes", "CongratulationsGotStar"}) {
    RequireLocalised(p, f, file);
  }
  engine::RequireString(p, "CompleteStar", file);

  const engine::Json& rotate = engine::RequireObject(root, "ObjectRotate", file);
  data.pickupSpin = RequireVec3(rotate, "rotationAngle", file);
  data.pickupSpinSpeed = engine::RequireFloat(rotate, "rotationSpeed", file);
  const engine::Json& camera = engine::RequireObject(root, "Camera", file);
  data.cameraHeight = engine::RequireFloat(camera, "height", file);
  data.cameraRotation = RequireVec3(camera, "rotation", file);
  data.cameraFieldOfView = engine::RequireFloat(camera, "fieldOfView", file);
  data.lightRotation = RequireVec3(engine::RequireObject(root, "Light", file), "rotation", file);

  const engine::Json& templates = engine::RequireArray(root, "BlockTemplates", file);
  if (templates.empty()) throw engine::DataError(file, "BlockTemplates", "at least one template");
  for (const engine::Json& t : templates) {
    BlockTemplateData b;
    b.id = engine::RequireInt(t, "id", file);
    const std::string shape = engine::RequireString(t, "shape", file);
    if (shape != "Cube" && shape != "Cylinder") {
      throw engine::DataError(file, "BlockTemplates.shape", "\"Cube\" or \"Cylinder\"");
    }
    b.cube = shape == "Cube";
    b.scale = RequireVec3(t, "scale", file);
    b.color = glm::vec4(RequireVec3(t, "color", file), 1.0f);
    b.topColor = glm::vec4(RequireVec3(t, "topColor", file), 1.0f);
    data.blockTemplates.push_back(b);
  }

  const std::string levelsFile = (dir / "levels.json").string();
  data.levels = LoadLevelCatalogue(ReadFile(dir / "levels.json"), levelsFile, diamondDevider,
                                   coinsDevider, blocksConstant);
  return data;
}

}  // namespace tessaro

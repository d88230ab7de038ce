/*
 * Turns game.json and levels.json into checked scene data, stopping at the first bad value with an
 * engine::DataError that carries the file and the field's path. FindDataDir picks the folder,
 * ReadFile parses each file, and small Require helpers add range and shape checks on top of the
 * engine's typed readers. LoadGameSceneData goes through game.json first, because the pickup
 * dividers and the default segment length found there are needed to judge the levels in
 * LoadLevelCatalogue. The functions share no state; each gets the parsed root and a file name for
 * its messages.
 */
#include "game/scenes/SceneData.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/data/DataError.h"

namespace tessaro {

namespace {

// Binary mode hands the parser the bytes as they are on disk. The path goes along to ParseJson as
// well, so that a syntax error can be traced to its file.
engine::Json ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw engine::DataError(path.string(), "", "a readable file");
  std::ostringstream text;
  text << in.rdbuf();
  return engine::ParseJson(text.str(), path.string());
}

// The size is tested before the elements, since the || stops there and a shorter array is never
// indexed past its end.
glm::vec3 RequireVec3(const engine::Json& root, const std::string& field, const std::string& file) {
  const engine::Json& a = engine::RequireArray(root, field, file);
  if (a.size() != 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number()) {
    throw engine::DataError(file, field, "an array of three numbers");
  }
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

// Keeps the first two entries only: a list of three texts loads and its third is dropped, while a
// list of one is refused.
std::vector<std::string> RequireLocalised(const engine::Json& root, const std::string& field,
                                          const std::string& file) {
  const engine::Json& a = engine::RequireArray(root, field, file);
  if (a.size() < 2 || !a[0].is_string() || !a[1].is_string()) {
    throw engine::DataError(file, field, "a list of texts with an English and a Chinese entry");
  }
  return {a[0].get<std::string>(), a[1].get<std::string>()};
}

// The minimum itself passes: with a minimum of 1, the value 1 is accepted and 0 throws.
int RequireAtLeast(const engine::Json& root, const std::string& field, const std::string& file,
                   int minimum) {
  const int v = engine::RequireInt(root, field, file);
  if (v < minimum) {
    throw engine::DataError(file, field, "an integer of at least " + std::to_string(minimum));
  }
  return v;
}

// The pickup schedule draws its values from 1 .. length-1 without repeats.
void CheckSchedule(int length, int diamondDevider, int coinsDevider, const std::string& file,
                   const std::string& field) {
  // Integer division gives the number of pickups: 10 blocks with dividers 4 and 3 schedule 2 + 3 =
  // 5, which fits the 9 values available. 5 blocks with dividers 1 and 5 schedule 5 + 1 = 6 for 4
  // values and are refused. Both dividers must be non-zero here; LoadGameSceneData ensures it by
  // requiring at least 1.
  if (length / diamondDevider + length / coinsDevider > std::max(length - 1, 0)) {
    throw engine::DataError(file, field,
                            "a segment long enough for its scheduled pickups (blocks / "
                            "DiamondDevider + blocks / CoinsDevider <= blocks - 1)");
  }
}

// `at` is the star's path from the root, such as leveldatas[0].Stars[1], so an error points at the
// exact entry.
StarAchivement ReadStar(const engine::Json& root, const std::string& at, const std::string& file) {
  StarAchivement s;
  s.name = engine::RequireString(root, at + ".name", file);
  const int difficulty = engine::RequireInt(root, at + ".gameDifficulty", file);
  // Tested before the cast, which would otherwise turn an integer such as 7 into a GameDifficulty
  // that matches no difficulty.
  if (difficulty < 0 || difficulty > 3) {
    throw engine::DataError(file, at + ".gameDifficulty", "0 (None) to 3 (HARD)");
  }
  s.gameDifficulty = static_cast<GameDifficulty>(difficulty);
  s.DescriptionL = RequireLocalised(root, at + ".DescriptionL", file);
  s.CheckBlocks = engine::RequireBool(root, at + ".CheckBlocks", file);
  // A star needs at least one block because this is the segment length passed to CheckSchedule;
  // the other goals may be 0.
  s.Blocks = RequireAtLeast(root, at + ".Blocks", file, 1);
  s.Diamonds = RequireAtLeast(root, at + ".Diamonds", file, 0);
  s.Coins = RequireAtLeast(root, at + ".Coins", file, 0);
  s.score = RequireAtLeast(root, at + ".score", file, 0);
  return s;
}

}  // namespace

// Tries the places in order and takes the first that holds game.json. The other data files are not
// looked for here, so a folder with game.json alone is still chosen.
std::filesystem::path FindDataDir(const std::filesystem::path& executableFolder) {
  const std::filesystem::path places[] = {executableFolder / "data",
                                          executableFolder / ".." / "share" / "tessaro" / "data"};
  std::string searched;
  for (const std::filesystem::path& place : places) {
    // With an error code the filesystem calls report failure instead of throwing, so an unreadable
    // place counts as a miss and the search goes on.
    std::error_code ec;
    if (std::filesystem::is_regular_file(place / "game.json", ec)) {
      // Resolves links and the ".." of the installed layout. If that fails, the unresolved path is
      // returned, as game.json was already found through it.
      const std::filesystem::path found = std::filesystem::weakly_canonical(place, ec);
      return ec ? place : found;
    }
    searched += (searched.empty() ? "" : " or ") + place.lexically_normal().string();
  }
  throw engine::DataError("scene data", "",
                          "game.json in " + searched + " (--data DIR names another folder)");
}

std::filesystem::path DataDir() {
  std::error_code ec;
  // On Linux this link leads to the running executable, whatever the working directory is. Where
  // it can't be read, the search starts from the current folder instead.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return FindDataDir(ec ? std::filesystem::current_path() : executable.parent_path());
}

// The dividers must be at least 1 on entry, as they go straight into the divisions of
// CheckSchedule.
std::vector<Leveldata> LoadLevelCatalogue(const engine::Json& root, const std::string& file,
                                          int diamondDevider, int coinsDevider,
                                          int blocksConstant) {
  const engine::Json& list = engine::RequireArray(root, "leveldatas", file);
  if (list.empty()) throw engine::DataError(file, "leveldatas", "at least one level");
  std::vector<Leveldata> levels;
  for (size_t i = 0; i < list.size(); ++i) {
    // Fields are read from the root by full path rather than from the list element, so that
    // messages show which level and star is wrong.
    const std::string at = "leveldatas[" + std::to_string(i) + "]";
    Leveldata data;
    data.LevelName = RequireLocalised(root, at + ".LevelName", file);
    const engine::Json& stars = engine::RequireArray(root, at + ".Stars", file);
    if (stars.empty()) throw engine::DataError(file, at + ".Stars", "at least one star goal");
    for (size_t s = 0; s < stars.size(); ++s) {
      const std::string starAt = at + ".Stars[" + std::to_string(s) + "]";
      data.Stars.push_back(ReadStar(root, starAt, file));
      // Each star's Blocks is a segment length of its own, so it is checked star by star rather
      // than once for the level.
      CheckSchedule(data.Stars.back().Blocks, diamondDevider, coinsDevider, file,
                    starAt + ".Blocks");
    }
    levels.push_back(std::move(data));
  }
  // This length belongs to no level, so it is checked once, after the loop.
  CheckSchedule(blocksConstant, diamondDevider, coinsDevider, file,
                "LevelProgressManager.BlocksConstant");
  return levels;
}

GameSceneData LoadGameSceneData(const std::filesystem::path& dir) {
  const std::string file = (dir / "game.json").string();
  const engine::Json root = ReadFile(dir / "game.json");
  // Joins section and name into the path the readers take: "BlockSpawner" and "smallSize" give
  // "BlockSpawner.smallSize".
  const auto field = [](const char* section, const char* name) {
    return std::string(section) + "." + name;
  };
  GameSceneData data;
  data.player = engine::RequireObject(root, "PlayerController", file);
  data.spawner = engine::RequireObject(root, "BlockSpawner", file);
  data.progress = engine::RequireObject(root, "LevelProgressManager", file);

  // The loops here and below discard what they read: they are there to throw on a missing or
  // mistyped field. A new field in one of these sections needs its name added to be checked too.
  for (const char* f : {"EasyScore", "MidiumScore", "HardScore", "EasyCoins", "MidiumCoins",
                        "HardCoins", "EasyDiamond", "MidiumDiamond", "HardDiamond"}) {
    engine::RequireInt(root, field("PlayerController", f), file);
  }
  // Only zero is refused; a negative number passes.
  if (engine::RequireFloat(root, "PlayerController.shrinkDevider", file) == 0.0f) {
    throw engine::DataError(file, "PlayerController.shrinkDevider", "a number other than 0");
  }
  for (const char* f : {"increaseDevider", "jumpPower", "jumpDuration"}) {
    engine::RequireFloat(root, field("PlayerController", f), file);
  }
  for (const char* f :
       {"DiamondMargin", "MaxCylinderRadiusRange", "MinCylinderRadiusRange", "smallSizeProb",
        "mediumSizeProb", "bigSizeProb", "smallSize", "mediumSize", "bigSize", "MaxDistance",
        "MinDistance", "MinScaleCube", "MaxScaleCube", "MinScaleCylinder", "MaxScaleCylinder"}) {
    engine::RequireFloat(root, field("BlockSpawner", f), file);
  }
  const int dir0 = engine::RequireInt(root, "BlockSpawner.blockDir", file);
  // Checked as a plain integer, since 0 and 1 are the two directions there are.
  if (dir0 != 0 && dir0 != 1) {
    throw engine::DataError(file, "BlockSpawner.blockDir", "0 (Forward) or 1 (Left)");
  }

  const char* p = "LevelProgressManager";
  // A minimum of 1 keeps CheckSchedule from dividing by zero. These three values are kept in
  // locals for the level catalogue at the end.
  const int diamondDevider = RequireAtLeast(root, field(p, "DiamondDevider"), file, 1);
  const int coinsDevider = RequireAtLeast(root, field(p, "CoinsDevider"), file, 1);
  const int blocksConstant = RequireAtLeast(root, field(p, "BlocksConstant"), file, 1);
  RequireAtLeast(root, field(p, "DiamondScore"), file, 0);
  RequireAtLeast(root, field(p, "TimeForReviewScreen"), file, 0);
  RequireAtLeast(root, field(p, "LevelForReviewPopup"), file, 1);
  for (const char* f :
       {"CongratulationsLevelUp", "CongratulationsReachDes", "CongratulationsGotStar"}) {
    RequireLocalised(root, field(p, f), file);
  }
  engine::RequireString(root, field(p, "CompleteStar"), file);

  data.pickupSpin = RequireVec3(root, "ObjectRotate.rotationAngle", file);
  data.pickupSpinSpeed = engine::RequireFloat(root, "ObjectRotate.rotationSpeed", file);
  data.cameraHeight = engine::RequireFloat(root, "Camera.height", file);
  data.cameraRotation = RequireVec3(root, "Camera.rotation", file);
  data.cameraFieldOfView = engine::RequireFloat(root, "Camera.fieldOfView", file);
  data.lightRotation = RequireVec3(root, "Light.rotation", file);

  const engine::Json& templates = engine::RequireArray(root, "BlockTemplates", file);
  if (templates.empty()) throw engine::DataError(file, "BlockTemplates", "at least one template");
  for (size_t i = 0; i < templates.size(); ++i) {
    const std::string at = "BlockTemplates[" + std::to_string(i) + "]";
    BlockTemplateData b;
    b.id = engine::RequireInt(root, at + ".id", file);
    const std::string shape = engine::RequireString(root, at + ".shape", file);
    // The comparison is exact, so "cube" in lower case is refused. Past this test, anything that
    // isn't "Cube" is a cylinder, and one bool is enough.
    if (shape != "Cube" && shape != "Cylinder") {
      throw engine::DataError(file, at + ".shape", "\"Cube\" or \"Cylinder\"");
    }
    b.cube = shape == "Cube";
    b.scale = RequireVec3(root, at + ".scale", file);
    // The file gives three colour components; alpha is fixed at 1, making both colours opaque.
    b.color = glm::vec4(RequireVec3(root, at + ".color", file), 1.0f);
    b.topColor = glm::vec4(RequireVec3(root, at + ".topColor", file), 1.0f);
    data.blockTemplates.push_back(b);
  }

  const std::string levelsFile = (dir / "levels.json").string();
  // Comes last because it needs the checked dividers and segment length from game.json.
  data.levels = LoadLevelCatalogue(ReadFile(dir / "levels.json"), levelsFile, diamondDevider,
                                   coinsDevider, blocksConstant);
  return data;
}

}  // namespace tessaro

/*
 * Turns game.json and levels.json into one GameSceneData, testing each value against a named range
 * as it is read. LoadGameSceneData reads the sections of game.json through one shared DataReader,
 * then hands the pickup dividers found there to LoadLevelCatalogue, because the length of a
 * segment can only be judged once the dividers are known. The first value that breaks a rule
 * throws engine::DataError, so a caller gets a complete record or none. DataDir and FindDataDir
 * find the folder to load from.
 */
#include "game/data/SceneData.h"

#include <set>
#include <sstream>

#include "engine/data/DataError.h"
#include "game/data/DataReader.h"

namespace tessaro {

namespace {

// What the game can play. Upper ends keep every sum and product of a run far from overflow and
// every position finite; lower ends keep divisions and tweens meaningful.
constexpr IntRange kPoints{0, 1'000'000, "points"};
constexpr IntRange kAmount{0, 1'000'000, "an amount"};
// Starts at 1, so a run segment or a star's goal of zero blocks is refused.
constexpr IntRange kSegment{1, 10'000, "a segment length in blocks"};
// A reward of nothing or a free potion would be a typo, never a choice.
constexpr IntRange kCoinsGiven{1, 1'000'000, "coins"};
constexpr IntRange kPrice{1, 1'000'000, "a price in coins"};
// CheckSchedule divides a segment length by these values in integers, so the lower end of 1 is
// what rules out a division by zero.
constexpr IntRange kDivider{1, 10'000, "blocks per scheduled pickup"};
constexpr IntRange kMinutes{0, 1'000'000, "minutes"};
constexpr IntRange kLevelNumber{1, 1'000'000, "a level number"};
constexpr IntRange kTemplateId{0, 1'000'000, "a template id"};
// ReadStar casts the number straight to GameDifficulty, so the bounds have to stay in step with
// that enum's values.
constexpr IntRange kDifficulty{0, 3, "a difficulty (0 None, 1 EASY, 2 MEDIUM, 3 HARD)"};
// Cast straight to BlockDir by the spawner and tutorial readers; a new direction needs a wider
// range here as well.
constexpr IntRange kDirection{0, 1, "a direction (0 Forward, 1 Left)"};
// The `true` leaves out the minimum itself: 0 seconds is refused, while 0.01 and 60 pass.
constexpr NumberRange kDuration{0.0, 60.0, true, "a duration in seconds"};
constexpr NumberRange kChargeRate{0.0, 1'000.0, true, "a charge in units per second"};
constexpr NumberRange kDivisor{0.0, 1'000'000.0, true, "a divisor"};
constexpr NumberRange kSize{0.0, 100.0, true, "a size"};
constexpr NumberRange kDistance{0.0, 100.0, false, "a distance"};
// Unlike kDistance, this range admits negative values.
constexpr NumberRange kOffset{-100.0, 100.0, false, "an offset"};
constexpr NumberRange kProbability{0.0, 1.0, false, "a probability"};
constexpr NumberRange kAngle{-360.0, 360.0, false, "an angle in degrees"};
constexpr NumberRange kTurnRate{-3'600.0, 3'600.0, false, "degrees per second"};
constexpr NumberRange kFactor{0.0, 100.0, false, "a factor"};
constexpr NumberRange kFieldOfView{10.0, 120.0, false, "a field of view in degrees"};
// Used for both the tutorial's full charge and its block spacing, which ReadTutorial compares with
// each other; zero is refused for either.
constexpr NumberRange kJumpLength{0.0, 100.0, true, "a jump length in world units"};
constexpr NumberRange kColor{0.0, 1.0, false, "a colour channel"};

// The Object call is made for its check alone: a section that is missing or not an object is
// reported under its own name, before any field is read. Braced initialisers run in the order
// written, so with several bad fields the first one listed here is reported. Despite its name,
// increaseDevider is read as a charge per second, while shrinkDevider is read as a divisor; both
// must be above 0.
PlayerTuning ReadPlayer(const DataReader& in) {
  const std::string at = "PlayerController.";
  in.Object("PlayerController");
  return {
      .EasyScore = in.Int(at + "EasyScore", kPoints),
      .MidiumScore = in.Int(at + "MidiumScore", kPoints),
      .HardScore = in.Int(at + "HardScore", kPoints),
      .EasyCoins = in.Int(at + "EasyCoins", kAmount),
      .MidiumCoins = in.Int(at + "MidiumCoins", kAmount),
      .HardCoins = in.Int(at + "HardCoins", kAmount),
      .EasyDiamond = in.Int(at + "EasyDiamond", kAmount),
      .MidiumDiamond = in.Int(at + "MidiumDiamond", kAmount),
      .HardDiamond = in.Int(at + "HardDiamond", kAmount),
      .shrinkDevider = in.Number(at + "shrinkDevider", kDivisor),
      .increaseDevider = in.Number(at + "increaseDevider", kChargeRate),
      .jumpPower = in.Number(at + "jumpPower", kDistance),
      .jumpDuration = in.Number(at + "jumpDuration", kDuration),
  };
}

// Reads each field against its own range first, and only then compares the scale limits with each
// other, since that needs both values of a pair. The record is therefore kept in a local rather
// than returned directly.
SpawnerTuning ReadSpawner(const DataReader& in) {
  const std::string at = "BlockSpawner.";
  in.Object("BlockSpawner");
  SpawnerTuning s{
      .DiamondMargin = in.Number(at + "DiamondMargin", kDistance),
      .MaxCylinderRadiusRange = in.Number(at + "MaxCylinderRadiusRange", kOffset),
      .MinCylinderRadiusRange = in.Number(at + "MinCylinderRadiusRange", kOffset),
      .smallSizeProb = in.Number(at + "smallSizeProb", kProbability),
      .mediumSizeProb = in.Number(at + "mediumSizeProb", kProbability),
      .bigSizeProb = in.Number(at + "bigSizeProb", kProbability),
      .smallSize = in.Number(at + "smallSize", kSize),
      .mediumSize = in.Number(at + "mediumSize", kSize),
      .bigSize = in.Number(at + "bigSize", kSize),
      .blockDir = static_cast<BlockDir>(in.Int(at + "blockDir", kDirection)),
      .MaxDistance = in.Number(at + "MaxDistance", kDistance),
      .MinDistance = in.Number(at + "MinDistance", kDistance),
      .MinScaleCube = in.Number(at + "MinScaleCube", kSize),
      .MaxScaleCube = in.Number(at + "MaxScaleCube", kSize),
      .MinScaleCylinder = in.Number(at + "MinScaleCylinder", kSize),
      .MaxScaleCylinder = in.Number(at + "MaxScaleCylinder", kSize),
  };
  // Equal limits pass: a minimum and maximum of 1.5 fix the scale, while a maximum of 1.4 with a
  // minimum of 1.5 throws and names both fields.
  in.AtLeast(at + "MaxScaleCube", s.MaxScaleCube, s.MinScaleCube, "MinScaleCube");
  in.AtLeast(at + "MaxScaleCylinder", s.MaxScaleCylinder, s.MinScaleCylinder, "MinScaleCylinder");
  return s;
}

// A price of 0 passes kAmount, so a difficulty may ask for no coins; ratingLink has to hold some
// text.
ControllerTuning ReadController(const DataReader& in) {
  const std::string at = "GameController.";
  in.Object("GameController");
  return {
      .CoinsNeedForEasy = in.Int(at + "CoinsNeedForEasy", kAmount),
      .CoinsNeedForMedium = in.Int(at + "CoinsNeedForMedium", kAmount),
      .CoinsNeedForHard = in.Int(at + "CoinsNeedForHard", kAmount),
      .ratingLink = in.Name(at + "ratingLink"),
  };
}

// The link is handed to other people: only a web address goes out.
StoreLinkTuning ReadStoreLinks(const DataReader& in) {
  const std::string field = "ConstantVariable.googleStoreUrl";
  in.Object("ConstantVariable");
  const std::string url = in.Name(field);
  if (!url.starts_with("https://") || url.size() <= 8 ||
      url.find_first_of(" \t\r\n") != std::string::npos) {
    // Wrapping the text in Json selects the Json overload of Fail, as the other two take only
    // numbers.
    in.Fail(field, "an https:// address without spaces", engine::Json(url));
  }
  return {.googleStoreUrl = url};
}

// The two dividers and BlocksConstant are checked here one by one; whether they fit together is
// tested by ReadGameSceneData once the level catalogue has been read.
ProgressTuning ReadProgress(const DataReader& in) {
  const std::string at = "LevelProgressManager.";
  in.Object("LevelProgressManager");
  return {
      .DiamondDevider = in.Int(at + "DiamondDevider", kDivider),
      .CoinsDevider = in.Int(at + "CoinsDevider", kDivider),
      .BlocksConstant = in.Int(at + "BlocksConstant", kSegment),
      .DiamondScore = in.Int(at + "DiamondScore", kPoints),
      .TimeForReviewScreen = in.Int(at + "TimeForReviewScreen", kMinutes),
      .LevelForReviewPopup = in.Int(at + "LevelForReviewPopup", kLevelNumber),
      .CongratulationsLevelUp = in.Localised(at + "CongratulationsLevelUp"),
      .CongratulationsReachDes = in.Localised(at + "CongratulationsReachDes"),
      .CongratulationsGotStar = in.Localised(at + "CongratulationsGotStar"),
      .CompleteStar = in.Name(at + "CompleteStar"),
  };
}

// Both sections are confirmed to be objects before any field is read, so a missing spawner section
// is reported ahead of a bad player value.
TutorialTuning ReadTutorial(const DataReader& in) {
  const std::string player = "Tutorial.TutorialPlayer.";
  const std::string spawner = "Tutorial.TutorialBlockSpawner.";
  in.Object("Tutorial.TutorialPlayer");
  in.Object("Tutorial.TutorialBlockSpawner");
  const TutorialTuning t{
      .player = {.increaseDevider = in.Number(player + "increaseDevider", kChargeRate),
                 .shrinkDevider = in.Number(player + "shrinkDevider", kDivisor),
                 .jumpPower = in.Number(player + "jumpPower", kDistance),
                 .jumpDuration = in.Number(player + "jumpDuration", kDuration),
                 .chargerMax = in.Number(player + "chargerMax", kJumpLength)},
      .spawner = {.blockDir = static_cast<BlockDir>(in.Int(spawner + "blockDir", kDirection)),
                  .DistanceVal = in.Number(spawner + "DistanceVal", kJumpLength)},
  };
  // A full jump is exactly chargerMax long and the next block lies DistanceVal away: any
  // difference and the tutorial's jumps miss, leaving the player stuck on its first block.
  if (t.player.chargerMax != t.spawner.DistanceVal) {
    // A stream prints a distance of 2.5 as "2.5", where std::to_string would give "2.500000". The
    // exact comparison of floats works because both values come from the file through the same
    // Number read: the same decimal in both places yields the same float.
    std::ostringstream expected;
    expected << "a full charge equal to " << spawner << "DistanceVal (" << t.spawner.DistanceVal
             << "), so that every full jump lands on the next block";
    in.Fail(player + "chargerMax", expected.str(), t.player.chargerMax);
  }
  // From here on chargerMax and DistanceVal are equal and above 0.
  return t;
}

// Keeps the templates in file order and requires at least one. The set of ids exists only to find
// duplicates while reading; a repeated id is reported at its second appearance, not its first.
std::vector<BlockTemplateData> ReadBlockTemplates(const DataReader& in) {
  const size_t count = in.List("BlockTemplates", 1).size();
  std::vector<BlockTemplateData> templates;
  std::set<int> ids;
  for (size_t i = 0; i < count; ++i) {
    // Builds the path prefix that messages show, so the third template's id is named
    // "BlockTemplates[2].id".
    const std::string at = "BlockTemplates[" + std::to_string(i) + "].";
    const int id = in.Int(at + "id", kTemplateId);
    // A saved run names its blocks by template id: two templates with one id would be ambiguous.
    if (!ids.insert(id).second) in.Fail(at + "id", "an id no other template has", id);
    // OneOf lets through only the two listed names, so anything that is not "Cube" here is
    // "Cylinder". A third shape would need more than a bool.
    const bool cube = in.OneOf(at + "shape", {"Cube", "Cylinder"}) == "Cube";
    // The file gives three colour channels; alpha is always set to 1.
    templates.push_back({
        .id = id,
        .cube = cube,
        .scale = in.Vec3(at + "scale", kSize),
        .color = glm::vec4(in.Vec3(at + "color", kColor), 1.0f),
        .topColor = glm::vec4(in.Vec3(at + "topColor", kColor), 1.0f),
    });
  }
  return templates;
}

// The pickup schedule draws its values from 1 .. length-1 without repeats.
void CheckSchedule(const DataReader& in, const std::string& field, int length, int diamondDevider,
                   int coinsDevider) {
  // Both divisions round down. With 10 blocks and dividers 2 and 3, 5 + 3 = 8 pickups fit the 9
  // values from 1 to 9. With dividers 2 and 2, 5 + 5 = 10 do not, and the segment is refused. A
  // single block passes only when both dividers are above 1, since it offers no value at all.
  // Neither divider may be 0.
  if (length / diamondDevider + length / coinsDevider > length - 1) {
    in.Fail(field,
            "a segment long enough for its scheduled pickups (blocks / DiamondDevider + blocks / "
            "CoinsDevider <= blocks - 1)",
            length);
  }
}

// `at` is the star's full path with its closing dot, so each message names the exact level and
// star. The room for pickups is not tested here, since the dividers are not known to this
// function; LoadLevelCatalogue does that next.
StarAchivement ReadStar(const DataReader& in, const std::string& at) {
  return {
      .name = in.Name(at + "name"),
      .gameDifficulty = static_cast<GameDifficulty>(in.Int(at + "gameDifficulty", kDifficulty)),
      .DescriptionL = in.Localised(at + "DescriptionL"),
      .CheckBlocks = in.Flag(at + "CheckBlocks"),
      .Blocks = in.Int(at + "Blocks", kSegment),
      .Diamonds = in.Int(at + "Diamonds", kAmount),
      .Coins = in.Int(at + "Coins", kAmount),
      .score = in.Int(at + "score", kPoints),
  };
}

}  // namespace

std::filesystem::path FindDataDir(const std::filesystem::path& executableFolder) {
  const std::filesystem::path places[] = {executableFolder / "data",
                                          executableFolder / ".." / "share" / "tessaro" / "data"};
  std::string searched;
  for (const std::filesystem::path& place : places) {
    std::error_code ec;
    // The error_code overload makes a place that cannot be examined count as one without the file,
    // so the search goes on instead of throwing.
    if (std::filesystem::is_regular_file(place / "game.json", ec)) {
      // Resolves symbolic links and ".." to give a plain path; should that fail, the place is
      // still usable as it was written.
      const std::filesystem::path found = std::filesystem::weakly_canonical(place, ec);
      return ec ? place : found;
    }
    // Normalised for the message only: "/opt/bin/../share/tessaro/data" reads as
    // "/opt/share/tessaro/data".
    searched += (searched.empty() ? "" : " or ") + place.lexically_normal().string();
  }
  throw engine::DataError("scene data", "",
                          "game.json in " + searched + " (--data DIR names another folder)");
}

// On Linux /proc/self/exe links to the running executable, so the result does not depend on the
// folder the game was started from. Where the link cannot be read, the current folder stands in
// for the executable's.
std::filesystem::path DataDir() {
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return FindDataDir(ec ? std::filesystem::current_path() : executable.parent_path());
}

// `file` serves only to name the source in messages; the values come from `root`. Both dividers
// must be at least 1, which a caller other than ReadGameSceneData has to ensure itself, because
// CheckSchedule divides by them.
std::vector<Leveldata> LoadLevelCatalogue(const engine::Json& root, const std::string& file,
                                          int diamondDevider, int coinsDevider) {
  const DataReader in(root, file);
  const size_t count = in.List("leveldatas", 1).size();
  std::vector<Leveldata> levels;
  for (size_t i = 0; i < count; ++i) {
    const std::string at = "leveldatas[" + std::to_string(i) + "].";
    Leveldata data;
    data.LevelName = in.Localised(at + "LevelName");
    const size_t stars = in.List(at + "Stars", 1).size();
    for (size_t s = 0; s < stars; ++s) {
      const std::string starAt = at + "Stars[" + std::to_string(s) + "].";
      data.Stars.push_back(ReadStar(in, starAt));
      // Checked straight after each star is read, so the message can point at it, as in
      // "leveldatas[1].Stars[0].Blocks".
      CheckSchedule(in, starAt + "Blocks", data.Stars.back().Blocks, diamondDevider, coinsDevider);
    }
    levels.push_back(std::move(data));
  }
  return levels;
}

namespace {

GameSceneData ReadGameSceneData(const std::filesystem::path& dir) {
  // DataReader keeps a reference to this JSON, so `root` has to be declared before `in` and
  // outlive it.
  const engine::Json root = ReadDataFile(dir / "game.json");
  const DataReader in(root, (dir / "game.json").string());
  GameSceneData data{
      .player = ReadPlayer(in),
      .spawner = ReadSpawner(in),
      .progress = ReadProgress(in),
      .gameController = ReadController(in),
      .dailyReward = {.RewardAmount = in.Int("DailyRewardHandler.RewardAmount", kCoinsGiven)},
      .potionStore = {.CoinsNeed = in.Int("PotionStoreHandler.CoinsNeed", kPrice)},
      .storeLinks = ReadStoreLinks(in),
      .pickupSpin = {.rotationAngle = in.Vec3("ObjectRotate.rotationAngle", kTurnRate),
                     .rotationSpeed = in.Number("ObjectRotate.rotationSpeed", kFactor)},
      .camera = {.height = in.Number("Camera.height", kDistance),
                 .rotation = in.Vec3("Camera.rotation", kAngle),
                 .distance = in.Number("Camera.distance", kDistance),
                 .fieldOfView = in.Number("Camera.fieldOfView", kFieldOfView)},
      .light = {.rotation = in.Vec3("Light.rotation", kAngle)},
      .tutorial = ReadTutorial(in),
      .blockTemplates = ReadBlockTemplates(in),
      .levels = {},
  };
  // The catalogue is filled in last because it needs the dividers read into `progress` above. The
  // JSON of levels.json is a temporary that lives until the call returns, which is as long as the
  // reader inside needs it.
  const ProgressTuning& p = data.progress;
  data.levels =
      LoadLevelCatalogue(ReadDataFile(dir / "levels.json"), (dir / "levels.json").string(),
                         p.DiamondDevider, p.CoinsDevider);
  // After the last level every segment is BlocksConstant long.
  CheckSchedule(in, "LevelProgressManager.BlocksConstant", p.BlocksConstant, p.DiamondDevider,
                p.CoinsDevider);
  return data;
}

}  // namespace

// A library exception does not say which of the two files it came from, so the error names the
// folder instead.
GameSceneData LoadGameSceneData(const std::filesystem::path& dir) {
  try {
    return ReadGameSceneData(dir);
  } catch (const engine::Json::exception& error) {
    // The checked readers leave the library nothing to throw; should one slip through, it
    // still stops the game as broken data, not as a crash.
    throw engine::DataError(dir.string(), "",
                            std::string("readable scene data (") + error.what() + ")");
  }
}

}  // namespace tessaro

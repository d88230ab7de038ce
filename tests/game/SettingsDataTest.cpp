// The menus' tuning in data/game.json: read and checked at start-up, a bad value stopping the
// game with a message that names the field.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "game/data/SceneData.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// Loads the menu tuning once as shipped and once for each bad value, and checks that a refusal
// names both the file and the field. The shipped values are held only to lower bounds and a link
// prefix, so retuning them within those limits keeps the test passing. A refusal case plants one
// bad value in a private copy that is otherwise as shipped.
TEST(MenuTuningTest, TheShippedValuesRead) {
  const GameSceneData data = LoadGameSceneData(DataDir());
  EXPECT_GE(data.dailyReward.RewardAmount, 1);
  EXPECT_GE(data.potionStore.CoinsNeed, 1);
  EXPECT_TRUE(data.storeLinks.googleStoreUrl.starts_with("https://"));
}

struct BadValue {
  const char* name;
  const char* section;
  const char* field;
  // A Json value, so a row can carry the wrong type as well as a wrong amount: the text "25"
  // beside the number 0.
  engine::Json value;
};

class MenuTuningRefusalTest : public ::testing::TestWithParam<BadValue> {};

TEST_P(MenuTuningRefusalTest, NamesTheField) {
  const BadValue& bad = GetParam();
  TempDir dir;
  for (const char* name : {"game.json", "levels.json"}) {
    std::filesystem::copy_file(DataDir() / name, dir.path() / name);
  }
  engine::Json game = engine::Json::parse(std::ifstream(dir.path() / "game.json"));
  game[bad.section][bad.field] = bad.value;
  std::ofstream(dir.path() / "game.json", std::ios::trunc) << game.dump();
  try {
    LoadGameSceneData(dir.path());
    // Reached only if the load did not throw. An exception of another type passes the catch below
    // and fails the test too.
    FAIL() << "accepted";
  } catch (const engine::DataError& error) {
    EXPECT_TRUE(error.file().ends_with("game.json")) << error.what();
    // Section and field join with a dot, as in "DailyRewardHandler.RewardAmount".
    EXPECT_EQ(error.field(), std::string(bad.section) + "." + bad.field) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuTuningRefusalTest,
    ::testing::Values(
        BadValue{"NoReward", "DailyRewardHandler", "RewardAmount", 0},
        BadValue{"RewardAsText", "DailyRewardHandler", "RewardAmount", "25"},
        BadValue{"FreePotion", "PotionStoreHandler", "CoinsNeed", 0},
        BadValue{"PlainHttp", "ConstantVariable", "googleStoreUrl", "http://play.google.com/x"},
        BadValue{"NotALink", "ConstantVariable", "googleStoreUrl", "javascript:alert(1)"},
        BadValue{"SpaceInside", "ConstantVariable", "googleStoreUrl",
                 "https://play.google.com/x y"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro::test

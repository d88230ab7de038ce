// The menus' tuning in data/menus.json: read and checked at start-up, a bad value stopping the
// game with a message that names the field.
#include <string>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "game/scenes/MenuData.h"
#include "game/scenes/SceneData.h"

namespace tessaro::test {
namespace {

engine::Json Good() {
  return engine::ParseJson(R"({
    "DailyRewardHandler": {"RewardAmount": 25},
    "PotionStoreHandler": {"CoinsNeed": 20},
    "ConstantVariable": {"googleStoreUrl": "https://play.google.com/store/apps/details?id=x"}
  })",
                           "test");
}

TEST(MenuDataTest, TheShippedFileReads) {
  const MenuData data = LoadMenuData(DataDir());
  EXPECT_GE(data.RewardAmount, 1);
  EXPECT_GE(data.CoinsNeed, 1);
  EXPECT_TRUE(data.googleStoreUrl.starts_with("https://"));
}

struct BadValue {
  const char* name;
  const char* section;
  const char* field;
  engine::Json value;  // null: the field is missing
};

class MenuDataRefusalTest : public ::testing::TestWithParam<BadValue> {};

TEST_P(MenuDataRefusalTest, NamesTheField) {
  const BadValue& bad = GetParam();
  engine::Json root = Good();
  if (bad.value.is_null()) {
    root[bad.section].erase(bad.field);
  } else {
    root[bad.section][bad.field] = bad.value;
  }
  try {
    ReadMenuData(root, "menus.json");
    FAIL() << "accepted";
  } catch (const engine::DataError& error) {
    EXPECT_EQ(error.file(), "menus.json");
    EXPECT_EQ(error.field(), std::string(bad.section) + "." + bad.field);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuDataRefusalTest,
    ::testing::Values(
        BadValue{"NoReward", "DailyRewardHandler", "RewardAmount", 0},
        BadValue{"RewardAsText", "DailyRewardHandler", "RewardAmount", "25"},
        BadValue{"FreePotion", "PotionStoreHandler", "CoinsNeed", 0},
        BadValue{"NoPrice", "PotionStoreHandler", "CoinsNeed", nullptr},
        BadValue{"PlainHttp", "ConstantVariable", "googleStoreUrl", "http://play.google.com/x"},
        BadValue{"NotALink", "ConstantVariable", "googleStoreUrl", "javascript:alert(1)"},
        BadValue{"SpaceInside", "ConstantVariable", "googleStoreUrl",
                 "https://play.google.com/x y"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro::test

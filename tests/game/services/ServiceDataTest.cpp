// The services' settings: a broken file stops the game with a message that says what is wrong.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "game/scenes/SceneData.h"
#include "game/scenes/ServiceData.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

TEST(ServiceDataTest, TheShippedSettingsLoadWithEveryTextInBothLanguages) {
  const ServiceSceneData data = LoadServiceSceneData(DataDir());
  EXPECT_FALSE(data.AndroidVideoGameID.empty());
  EXPECT_FALSE(data.leaderboardID.empty());
  EXPECT_GT(data.MaxFirstAdsTime, 0.0f);
  EXPECT_FALSE(data.texts.Tips.empty());
  for (const LocalisedText& tip : data.texts.Tips) {
    EXPECT_FALSE(tip[0].empty());
    EXPECT_FALSE(tip[1].empty());
  }
}

TEST(ServiceDataTest, ABrokenValueNamesTheFieldAndWhatWasExpected) {
  struct Case {
    const char* what;
    std::function<void(engine::Json&)> edit;
    const char* field;
  };
  const Case cases[] = {
      {"a missing game id", [](auto& j) { j["AdManager"].erase("AndroidVideoGameID"); },
       "AndroidVideoGameID"},
      {"a negative gap between ads", [](auto& j) { j["AdManager"]["AdsTime"] = -1; }, "AdsTime"},
      {"a delay range upside down", [](auto& j) { j["LocalServices"]["readyDelayMax"] = 0.5; },
       "readyDelayMax"},
      {"a text without its Chinese entry",
       [](auto& j) { j["Texts"]["BreakTitle"] = engine::Json::array({"Break"}); }, "BreakTitle"},
      {"a difficulty name missing", [](auto& j) { j["Texts"]["Difficulty"].erase(3); },
       "Difficulty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ifstream in(DataDir() / "services.json");
    engine::Json json = engine::Json::parse(in);
    c.edit(json);
    TempDir dir;
    std::ofstream(dir.path() / "services.json") << json.dump();
    try {
      LoadServiceSceneData(dir.path());
      ADD_FAILURE() << "no error";
    } catch (const engine::DataError& e) {
      EXPECT_NE(e.file().find("services.json"), std::string::npos);
      EXPECT_NE(e.field().find(c.field), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tessaro::test

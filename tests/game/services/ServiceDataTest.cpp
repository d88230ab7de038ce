// The services' settings: a broken file stops the game with a message that says what is wrong.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "game/data/SceneData.h"
#include "game/data/ServiceData.h"
#include "game/data/Texts.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

TEST(ServiceDataTest, TheShippedSettingsLoadAndTheTextsHoldEveryServiceScreenText) {
  const ServiceSceneData data = LoadServiceSceneData(DataDir());
  EXPECT_FALSE(data.AndroidVideoGameID.empty());
  EXPECT_FALSE(data.leaderboardID.empty());
  EXPECT_GT(data.MaxFirstAdsTime, 0.0f);
  // A key the texts lack would show as itself on the break card or the leaderboard.
  const TextTable texts = LoadTexts(DataDir() / "texts.json");
  for (const char* key : {"BreakTitle", "BreakUpNext", "BreakTipTitle", "BreakCountdown", "Close",
                          "TipOfTheDay1", "LeaderboardTitle", "LeaderboardRank", "LeaderboardEmpty",
                          "DifficultyNone", "Easy", "Medium", "Hard"}) {
    EXPECT_TRUE(texts.Has(key)) << key;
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
      {"an empty placement", [](auto& j) { j["AdManager"]["VideoAdsPlacement"] = ""; },
       "VideoAdsPlacement"},
      {"a countdown of nothing", [](auto& j) { j["LocalServices"]["breakSeconds"] = 0; },
       "breakSeconds"},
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

// The scene data: a broken file stops the game with a message that says what is wrong.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "game/scenes/SceneData.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

class SceneDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"game.json", "levels.json"}) {
      std::ifstream in(DataDir() / name);
      files_[name] = engine::Json::parse(in);
    }
  }
  void Write() {
    for (const auto& [name, json] : files_) std::ofstream(dir_.path() / name) << json.dump();
  }
  // The message of the error that loading the edited files throws ("" when none is thrown).
  std::string LoadError() {
    Write();
    try {
      LoadGameSceneData(dir_.path());
    } catch (const engine::DataError& e) {
      return e.what();
    }
    return "";
  }
  TempDir dir_;
  std::map<std::string, engine::Json> files_;
};

TEST_F(SceneDataTest, TheShippedDataLoads) {
  EXPECT_EQ(LoadError(), "");
  const GameSceneData data = LoadGameSceneData(DataDir());
  EXPECT_GE(data.levels.size(), 10u);
  for (const Leveldata& level : data.levels) EXPECT_GE(level.Stars.size(), 3u);
  EXPECT_GE(data.blockTemplates.size(), 4u);
}

TEST_F(SceneDataTest, ABrokenValueNamesTheFileTheFieldAndWhatWasExpected) {
  struct Case {
    const char* what;
    std::function<void(engine::Json& game, engine::Json& levels)> edit;
    const char* file;
    const char* field;
  };
  const Case cases[] = {
      {"a missing value", [](auto& g, auto&) { g["PlayerController"].erase("EasyScore"); },
       "game.json", "EasyScore"},
      {"a value of another type",
       [](auto& g, auto&) { g["PlayerController"]["jumpPower"] = "high"; }, "game.json",
       "jumpPower"},
      {"a squash divider of 0", [](auto& g, auto&) { g["PlayerController"]["shrinkDevider"] = 0; },
       "game.json", "shrinkDevider"},
      {"a pickup divider of 0",
       [](auto& g, auto&) { g["LevelProgressManager"]["CoinsDevider"] = 0; }, "game.json",
       "CoinsDevider"},
      {"no block template", [](auto& g, auto&) { g["BlockTemplates"] = engine::Json::array(); },
       "game.json", "BlockTemplates"},
      {"no level", [](auto&, auto& l) { l["leveldatas"] = engine::Json::array(); }, "levels.json",
       "leveldatas"},
      {"a level without stars",
       [](auto&, auto& l) { l["leveldatas"][1]["Stars"] = engine::Json::array(); }, "levels.json",
       "Stars"},
      {"a text list without Chinese",
       [](auto&, auto& l) { l["leveldatas"][0]["LevelName"] = {"Only English"}; }, "levels.json",
       "LevelName"},
      {"a segment too short for its pickups",
       [](auto& g, auto&) {
         g["LevelProgressManager"]["DiamondDevider"] = 1;
         g["LevelProgressManager"]["CoinsDevider"] = 1;
       },
       "levels.json", "Blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.edit(files_["game.json"], files_["levels.json"]);
    const std::string message = LoadError();
    EXPECT_NE(message.find(c.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.field), std::string::npos) << message;
    EXPECT_NE(message.find("expected"), std::string::npos) << message;
  }
}

TEST_F(SceneDataTest, TextThatIsNotJsonIsReportedWithItsFile) {
  Write();
  std::ofstream(dir_.path() / "levels.json") << "{ \"leveldatas\": [ ";
  try {
    LoadGameSceneData(dir_.path());
    FAIL() << "no error for a truncated file";
  } catch (const engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("levels.json"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tessaro::test

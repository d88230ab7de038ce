// The scene data: a broken file stops the game with a message that says what is wrong.
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "game/data/SceneData.h"
#include "tests/game/EditedSceneData.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

using SceneDataTest = EditedSceneData;

// Edits copies of the data files, loads them and checks that a bad value is reported with its
// file, field and expected range, while the end values of the ranges load. The fixture holds the
// parsed files in files_; the tests change them there, and LoadError gives the message of the
// load, empty when it succeeded. Loops call SetUp again before each case so that edits do not pile
// up. Tests that need the exception itself call Write and then LoadGameSceneData. The last test
// builds the scene twice after its data files are gone.
TEST_F(SceneDataTest, TheShippedDataLoads) {
  EXPECT_EQ(LoadError(), "");
  const GameSceneData data = LoadGameSceneData(DataDir());
  EXPECT_GE(data.levels.size(), 10u);
  for (const Leveldata& level : data.levels) EXPECT_GE(level.Stars.size(), 3u);
  EXPECT_GE(data.blockTemplates.size(), 4u);
}

// Each case changes one thing through a function that gets both parsed files, and the message must
// then hold the file name, the field name and the word "expected".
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
         // The edit is in game.json, yet the error belongs to Blocks in levels.json: the segment
         // lengths are judged against the dividers, so one file can make a value in the other
         // unusable.
         g["LevelProgressManager"]["DiamondDevider"] = 1;
         g["LevelProgressManager"]["CoinsDevider"] = 1;
       },
       "levels.json", "Blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called by hand because GoogleTest runs it once per test and not once per case. Without it
    // the EasyScore erased by the first case would still be missing in the second, and could be
    // reported in place of jumpPower.
    SetUp();
    c.edit(files_["game.json"], files_["levels.json"]);
    const std::string message = LoadError();
    EXPECT_NE(message.find(c.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.field), std::string::npos) << message;
    EXPECT_NE(message.find("expected"), std::string::npos) << message;
  }
}

TEST_F(SceneDataTest, TextThatIsNotJsonIsReportedWithItsFile) {
  // Puts a sound set of files in the folder first, so that the truncated levels.json is the only
  // thing wrong.
  Write();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the load reads the file.
  std::ofstream(dir_.path() / "levels.json") << "{ \"leveldatas\": [ ";
  try {
    LoadGameSceneData(dir_.path());
    FAIL() << "no error for a truncated file";
  } catch (const engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("levels.json"), std::string::npos) << e.what();
  }
}

// Every member of `value` under `path`, depth first, skipping the notes; lists are entered at
// their first entry only, which stands for the others.
void RequiredFields(const engine::Json& value, const std::string& path,
                    std::vector<std::string>& out) {
  // An object adds its own path before those of its members: {"a":{"b":1}} gives "a" and then
  // "a.b". A list of plain values adds nothing beyond the list itself, and neither does an empty
  // one.
  if (value.is_object()) {
    for (const auto& [name, member] : value.items()) {
      // Names that begin with an underscore, such as _notes, are not required by the loader, so
      // removing them would give no error to check.
      if (name.starts_with('_')) continue;
      // At the root the path is empty and the name stands alone, which avoids a leading dot.
      const std::string at = path.empty() ? name : path + "." + name;
      out.push_back(at);
      RequiredFields(member, at, out);
    }
  } else if (value.is_array() && !value.empty() && value[0].is_object()) {
    // The index is added without an entry to the output, so paths look like
    // "leveldatas[0].Stars[0].Blocks" and none ends in "]". Erase depends on that.
    RequiredFields(value[0], path + "[0]", out);
  }
}

// Erases the member at `path` ("a.b[0].c"), found the same way the paths were made.
void Erase(engine::Json& root, const std::string& path) {
  // A pointer, because it has to move down the tree; assigning to a reference would overwrite the
  // root instead.
  engine::Json* at = &root;
  size_t pos = 0;
  // For "a.b[0].c" the first pass stops at the dot, steps into a and goes on at 2. The second
  // stops at the bracket at 3, steps into b and its first entry, and goes on at 7, just past the
  // next dot. The third finds no separator and erases c.
  for (;;) {
    const size_t end = path.find_first_of(".[", pos);
    // On the last name, end is npos and the length is huge; substr cuts it to the rest of the
    // path.
    const std::string name = path.substr(pos, end - pos);
    if (end == std::string::npos) {
      at->erase(name);
      return;
    }
    at = &(*at)[name];
    pos = end + 1;
    if (path[end] == '[') {
      // The index in the path is not read: it is 0 in each path RequiredFields makes, and any
      // other number would be treated as 0 too.
      at = &(*at)[0];
      // Relies on a dot after the bracket. With a path that ended in "]", find would give npos,
      // adding 1 would wrap it to 0, and the walk would start over from the beginning of the path.
      pos = path.find('.', end) + 1;
    }
  }
}

TEST_F(SceneDataTest, EachRequiredFieldRemovedInTurnIsNamed) {
  for (const char* file : {"game.json", "levels.json"}) {
    std::vector<std::string> fields;
    // The paths are collected before any field is removed and kept as strings, so they stay valid
    // while SetUp and Erase change the files.
    RequiredFields(files_[file], "", fields);
    // Guards the loop below, which would pass without checking anything if no paths were found.
    EXPECT_GT(fields.size(), 10u) << file;
    for (const std::string& field : fields) {
      SCOPED_TRACE(std::string(file) + " without " + field);
      SetUp();
      Erase(files_[file], field);
      Write();
      try {
        LoadGameSceneData(dir_.path());
        ADD_FAILURE() << "accepted";
      } catch (const engine::DataError& e) {
        EXPECT_TRUE(e.file().ends_with(file)) << e.what();
        // The whole path must match. When an object such as PlayerController is removed, the error
        // must name that object and not the first member looked for inside it.
        EXPECT_EQ(e.field(), field) << e.what();
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
      }
    }
  }
}

// A value to put at a field of game.json ("g") or levels.json ("l").
struct Edit {
  // 'g' selects game.json and any other letter selects levels.json.
  char file;
  // A JSON pointer with slashes and plain indices, such as "/leveldatas/0/Stars/0/Blocks".
  // Messages name the same field as "leveldatas[0].Stars[0].Blocks".
  const char* field;
  engine::Json value;
};

void Apply(std::map<std::string, engine::Json>& files, const Edit& edit) {
  engine::Json& root = files[edit.file == 'g' ? "game.json" : "levels.json"];
  // Assigning through a pointer creates a member that is not there, so a misspelled path adds a
  // new member and leaves the intended one as it was.
  root[engine::Json::json_pointer(edit.field)] = edit.value;
}

// Each case puts one value just or far outside its range and looks for three parts of the message:
// the field, the value found and the range. The table therefore holds each path twice, once to
// apply the edit and once as the message spells it.
TEST_F(SceneDataTest, AValueOutOfItsRangeIsNamedWithTheValueAndTheRange) {
  struct Case {
    Edit edit;
    const char* field;  // as the message names it
    const char* found;
    const char* range;
  };
  // The found texts follow the message's number format: 1e30 is shown as 1e+30 and 1e6 as 1e+06,
  // while the integer 100000000 keeps all its digits. A range may be only a part of the message,
  // as "at most 60" is of "more than 0 and at most 60". Some rules depend on other values: a
  // maximum scale may not be below its minimum, and a template's id may not be used by another
  // template.
  const Case cases[] = {
      // Durations: more than 0, finite and short enough to end.
      {{'g', "/PlayerController/jumpDuration", 0},
       "PlayerController.jumpDuration",
       "found 0",
       "more than 0 and at most 60"},
      {{'g', "/PlayerController/jumpDuration", -0.5},
       "PlayerController.jumpDuration",
       "found -0.5",
       "more than 0"},
      {{'g', "/PlayerController/jumpDuration", 1e30},
       "PlayerController.jumpDuration",
       "found 1e+30",
       "at most 60"},
      // Rates and divisors: more than 0.
      {{'g', "/PlayerController/increaseDevider", 0},
       "PlayerController.increaseDevider",
       "found 0",
       "more than 0"},
      {{'g', "/PlayerController/increaseDevider", -4.6},
       "PlayerController.increaseDevider",
       "found -4.6",
       "more than 0"},
      {{'g', "/PlayerController/shrinkDevider", -2},
       "PlayerController.shrinkDevider",
       "found -2",
       "more than 0"},
      // Segment lengths: 1 to 10,000.
      {{'l', "/leveldatas/0/Stars/0/Blocks", 100000000},
       "leveldatas[0].Stars[0].Blocks",
       "found 100000000",
       "from 1 to 10000"},
      {{'l', "/leveldatas/2/Stars/1/Blocks", 2147483647},
       "leveldatas[2].Stars[1].Blocks",
       "found 2147483647",
       "from 1 to 10000"},
      {{'l', "/leveldatas/0/Stars/0/Blocks", 0},
       "leveldatas[0].Stars[0].Blocks",
       "found 0",
       "from 1 to 10000"},
      {{'g', "/LevelProgressManager/BlocksConstant", 10001},
       "LevelProgressManager.BlocksConstant",
       "found 10001",
       "from 1 to 10000"},
      // Sizes and scales: more than 0.
      {{'g', "/BlockTemplates/0/scale/1", -1.2},
       "BlockTemplates[0].scale[1]",
       "found -1.2",
       "more than 0"},
      {{'g', "/BlockSpawner/smallSize", 0}, "BlockSpawner.smallSize", "found 0", "more than 0"},
      {{'g', "/BlockSpawner/MaxScaleCube", 1e6},
       "BlockSpawner.MaxScaleCube",
       "found 1e+06",
       "at most 100"},
      {{'g', "/BlockSpawner/MaxScaleCylinder", 0.5},
       "BlockSpawner.MaxScaleCylinder",
       "found 0.5",
       "no smaller than MinScaleCylinder"},
      // Field of view: 10 to 120 degrees.
      {{'g', "/Camera/fieldOfView", 0},
       "Camera.fieldOfView",
       "found 0",
       "at least 10 and at most 120"},
      {{'g', "/Camera/fieldOfView", 179}, "Camera.fieldOfView", "found 179", "at most 120"},
      {{'g', "/Camera/distance", -2}, "Camera.distance", "found -2", "at least 0"},
      // Points and amounts: 0 to 10^6.
      {{'g', "/PlayerController/EasyScore", 2147483647},
       "PlayerController.EasyScore",
       "found 2147483647",
       "from 0 to 1000000"},
      {{'g', "/LevelProgressManager/DiamondScore", 2147483000},
       "LevelProgressManager.DiamondScore",
       "found 2147483000",
       "from 0 to 1000000"},
      {{'g', "/GameController/CoinsNeedForMedium", -5},
       "GameController.CoinsNeedForMedium",
       "found -5",
       "from 0 to 1000000"},
      {{'g', "/PlayerController/HardCoins", -1},
       "PlayerController.HardCoins",
       "found -1",
       "from 0 to 1000000"},
      {{'l', "/leveldatas/1/Stars/2/score", 1000001},
       "leveldatas[1].Stars[2].score",
       "found 1000001",
       "from 0 to 1000000"},
      // Probabilities: 0 to 1.
      {{'g', "/BlockSpawner/bigSizeProb", 1.5},
       "BlockSpawner.bigSizeProb",
       "found 1.5",
       "at least 0 and at most 1"},
      // Dividers: at least one block per pickup.
      {{'g', "/LevelProgressManager/DiamondDevider", 0},
       "LevelProgressManager.DiamondDevider",
       "found 0",
       "from 1 to 10000"},
      // Choices and names.
      {{'g', "/BlockSpawner/blockDir", 2},
       "BlockSpawner.blockDir",
       "found 2",
       "(0 Forward, 1 Left) from 0 to 1"},
      {{'l', "/leveldatas/0/Stars/0/gameDifficulty", 4},
       "leveldatas[0].Stars[0].gameDifficulty",
       "found 4",
       "3 HARD) from 0 to 3"},
      {{'g', "/BlockTemplates/1/id", 0}, "BlockTemplates[1].id", "found 0", "no other template"},
      {{'g', "/BlockTemplates/0/shape", "Cone"},
       "BlockTemplates[0].shape",
       "found \"Cone\"",
       "\"Cube\" or \"Cylinder\""},
      {{'g', "/BlockTemplates/2/color/0", 2}, "BlockTemplates[2].color[0]", "found 2", "at most 1"},
      {{'g', "/LevelProgressManager/CompleteStar", ""},
       "LevelProgressManager.CompleteStar",
       "found \"\"",
       "not empty"},
      {{'l', "/leveldatas/0/LevelName/1", ""},
       "leveldatas[0].LevelName[1]",
       "found \"\"",
       "neither empty"},
      {{'g', "/LevelProgressManager/CongratulationsGotStar/0", 3},
       "LevelProgressManager.CongratulationsGotStar[0]",
       "found 3",
       "an English and a Chinese"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + std::string(" = ") + c.edit.value.dump());
    SetUp();
    Apply(files_, c.edit);
    const std::string message = LoadError();
    EXPECT_NE(message.find(c.edit.file == 'g' ? "game.json" : "levels.json"), std::string::npos)
        << message;
    // The quotes belong to the search, so the path must be complete. Without them
    // "BlockTemplates[0].scale" would also be found inside "BlockTemplates[0].scale[1]".
    EXPECT_NE(message.find("\"" + std::string(c.field) + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(c.found), std::string::npos) << message;
    EXPECT_NE(message.find(c.range), std::string::npos) << message;
  }
}

// The counterpart of the previous test: values exactly on a limit must load, so a comparison that
// wrongly left out the end would fail here. For example, Blocks may be 1 and 10000, but not 0 or
// 10001.
TEST_F(SceneDataTest, TheEndsOfEachRangeArePlayable) {
  const Edit edits[] = {
      {'g', "/Camera/fieldOfView", 10},
      {'g', "/Camera/fieldOfView", 120},
      {'g', "/PlayerController/jumpDuration", 60},
      {'g', "/PlayerController/jumpDuration", 0.001},
      {'g', "/PlayerController/EasyScore", 1000000},
      {'g', "/PlayerController/EasyScore", 0},
      {'g', "/BlockSpawner/bigSizeProb", 0},
      {'g', "/BlockSpawner/MaxScaleCube", 0.9},  // equal to its minimum
      {'g', "/LevelProgressManager/BlocksConstant", 10000},
      {'l', "/leveldatas/0/Stars/0/Blocks", 10000},
      {'l', "/leveldatas/0/Stars/0/Blocks", 1},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.field + std::string(" = ") + edit.value.dump());
    SetUp();
    // Both conditions are needed: the path alone would also catch the case with 10000 blocks,
    // which has to load with the dividers as shipped.
    if (edit.value == 1 && std::string(edit.field).ends_with("Blocks")) {
      // A one-block segment has no counter value for a pickup: both dividers must exceed it.
      files_["game.json"]["LevelProgressManager"]["DiamondDevider"] = 3;
      // A divider of 3 is more than the single block, so no pickup is due in that segment and the
      // length is accepted.
      files_["game.json"]["LevelProgressManager"]["CoinsDevider"] = 3;
    }
    Apply(files_, edit);
    EXPECT_EQ(LoadError(), "");
  }
}

// The number is put in as text, because a parsed value is held as a double and 1e400 is beyond
// what a double can hold.
TEST_F(SceneDataTest, ANumberTooLargeForADoubleNamesTheFileAndTheField) {
  Write();
  std::ifstream in(dir_.path() / "game.json");
  // The file is read completely before it is opened for writing below, which empties it. The extra
  // parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string field = "\"jumpDuration\":";
  const size_t at = text.find(field);
  ASSERT_NE(at, std::string::npos);
  // The number ends at a comma, or at the closing brace if the field is the last of its object.
  const size_t end = text.find_first_of(",}", at);
  // Replaces only what lies between the colon and that end. With "jumpDuration":0.4, the removed
  // length is 3, the characters of 0.4.
  text.replace(at + field.size(), end - at - field.size(), "1e400");
  std::ofstream(dir_.path() / "game.json") << text;
  try {
    LoadGameSceneData(dir_.path());
    FAIL() << "accepted 1e400";
  } catch (const engine::DataError& e) {
    EXPECT_TRUE(e.file().ends_with("game.json")) << e.what();
    EXPECT_EQ(e.field(), "PlayerController.jumpDuration") << e.what();
    // The message must quote the number as it stood in the file, since there is no finite double
    // to print in its place.
    EXPECT_NE(std::string(e.what()).find("1e400"), std::string::npos) << e.what();
  }
}

TEST_F(SceneDataTest, TheShippedNotesNameTheFieldsNoRuleReads) {
  const engine::Json& notes = files_["game.json"]["_notes"];
  ASSERT_TRUE(notes.is_array());
  // The notes are searched as one text, so it does not matter which entry names a field.
  const std::string text = notes.dump();
  for (const char* field : {"MaxCylinderRadiusRange", "MinCylinderRadiusRange", "smallSizeProb",
                            "mediumSizeProb", "bigSizeProb", "MaxDistance", "MinDistance"}) {
    EXPECT_NE(text.find(field), std::string::npos) << field;
    // Ties the notes to the data from the other side: a field that is removed from BlockSpawner
    // while its name stays in this list fails here.
    EXPECT_TRUE(files_["game.json"]["BlockSpawner"].contains(field)) << field;
  }
}

// The data is read when the scenes are registered; building and rebuilding the scene reads no
// file, so a reload can neither fail on nor see an edited data folder.
class SceneBuildTest : public GameFixture {};

// Uses a folder of its own, so the files can be deleted without touching the shipped data. The
// values are loaded once beforehand as the reference, and the scene must still show them when the
// folder no longer holds the files.
TEST_F(SceneBuildTest, BuildingTheSceneReadsNoFile) {
  TempDir folder;
  for (const char* name : {"game.json", "levels.json", "texts.json", "services.json"}) {
    std::filesystem::copy_file(DataDir() / name, folder.path() / name);
  }
  const GameSceneData data = LoadGameSceneData(folder.path());
  // An engine whose scenes read their data from `folder`.
  pointer_.reset();
  // The old engine is taken down in order: first the scripted pointer that was made for it, then
  // its binding in ConstantVariable, and only then the engine itself, which the assignment below
  // destroys. Unbinding later would pass an engine that is gone.
  ConstantVariable::Unbind(*engine_);
  engine_ = std::make_unique<engine::Engine>(
      engine::EngineConfig{.dataDir = dir_.path(), .seed = 7, .logToStderr = false});
  // Has to run while the files still exist, because this is where the scenes' data is read.
  RegisterScenes(*engine_, {.dataFolder = folder.path()});
  pointer_ = std::make_unique<engine::ScriptedPointer>(*engine_);
  // The files go after registration and before the first load, so any read during a build would
  // find nothing.
  for (const char* name : {"game.json", "levels.json", "texts.json", "services.json"}) {
    std::filesystem::remove(folder.path() / name);
  }
  // The first pass builds the scene and the second rebuilds it. The objects are looked up again in
  // each pass, so the values come from the scene just loaded.
  for (int load = 0; load < 2; ++load) {
    LoadGame();
    EXPECT_EQ(player().jumpDuration, data.player.jumpDuration);
    EXPECT_EQ(player().HardScore, data.player.HardScore);
    EXPECT_EQ(progress().BlocksConstant, data.progress.BlocksConstant);
    EXPECT_EQ(engine_->FindObjectOfType<BlockSpawner>()->MaxScaleCube, data.spawner.MaxScaleCube);
    EXPECT_EQ(player().mainCam->fieldOfView, data.camera.fieldOfView);
  }
}

}  // namespace
}  // namespace tessaro::test

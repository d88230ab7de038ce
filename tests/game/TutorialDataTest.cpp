// The tutorial's scene data: a course whose full jumps miss is refused at start-up.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "game/data/SceneData.h"
#include "game/data/Texts.h"
#include "tests/game/EditedSceneData.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// Cases write a value through tutorial(), then call LoadError() and look at the message of the
// load that follows, so every edit has to come before that call.
class TutorialDataTest : public EditedSceneData {
 protected:
  // Hands out a reference into files_, so an assignment through it changes the data kept there and
  // not a copy.
  engine::Json& tutorial() { return files_["game.json"]["Tutorial"]; }
};

// A full charge is the length of the jump, so it must equal the distance between blocks exactly,
// with no tolerance.
TEST_F(TutorialDataTest, TheShippedCourseLetsEveryFullJumpLand) {
  EXPECT_EQ(LoadError(), "");
  const TutorialTuning t = LoadGameSceneData(DataDir()).tutorial;
  EXPECT_EQ(t.player.chargerMax, t.spawner.DistanceVal);
}

// Both values are set here, so the mismatch of 2.5 against 3 does not depend on the shipped
// numbers. The message prints 3.0 as "3".
TEST_F(TutorialDataTest, AFullChargeOtherThanTheBlockDistanceIsRefusedWithBothValues) {
  tutorial()["TutorialPlayer"]["chargerMax"] = 2.5;
  tutorial()["TutorialBlockSpawner"]["DistanceVal"] = 3.0;
  const std::string error = LoadError();
  EXPECT_NE(error.find("game.json"), std::string::npos) << error;
  EXPECT_NE(error.find("Tutorial.TutorialPlayer.chargerMax"), std::string::npos) << error;
  EXPECT_NE(error.find("DistanceVal (3)"), std::string::npos) << error;
  EXPECT_NE(error.find("2.5"), std::string::npos) << error;
}

TEST_F(TutorialDataTest, OutOfRangeTutorialValuesNameTheirField) {
  const struct {
    const char* section;
    const char* field;
    engine::Json value;
  } cases[] = {
      {"TutorialPlayer", "jumpDuration", 0},          {"TutorialPlayer", "shrinkDevider", -1},
      {"TutorialPlayer", "increaseDevider", 0},       {"TutorialBlockSpawner", "blockDir", 2},
      {"TutorialBlockSpawner", "DistanceVal", "far"},
  };
  for (const auto& c : cases) {
    // Sets the fixture up afresh for each row, so that one row's bad value is not still there to
    // be reported in the next.
    SetUp();
    tutorial()[c.section][c.field] = c.value;
    const std::string error = LoadError();
    // The first row, for example, must be reported as "Tutorial.TutorialPlayer.jumpDuration".
    EXPECT_NE(error.find(std::string("Tutorial.") + c.section + "." + c.field), std::string::npos)
        << c.field << ": " << error;
  }
}

TEST_F(TutorialDataTest, EveryTutorialTextIsThereInBothLanguages) {
  const TextTable texts = LoadTexts(DataDir() / "texts.json");
  for (const char* key :
       {"TutorialCaption", "TutorialStart", "TutorialReleaseFinger", "TutorialFingerEarly",
        "TutorialWellDone", "TutorialReady", "TutorialSkip", "Continue"}) {
    EXPECT_TRUE(texts.Has(key)) << key;
  }
  EXPECT_EQ(texts.Get("TutorialStart", 0), "Press and hold to charge, release to jump");
}

}  // namespace
}  // namespace tessaro::test

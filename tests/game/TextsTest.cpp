// The texts file: every text in both languages, checked at start-up, shown in the boot's language.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "game/data/SceneData.h"
#include "game/data/Texts.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// A label only: the tests that pass it parse text held in memory, and the name comes back in the
// error they expect.
constexpr const char* kFile = "texts.json";

TEST(TextsTest, ABrokenEntryNamesTheKeyAndTheLanguage) {
  struct Case {
    const char* what;
    const char* text;
    const char* field;
  };
  // The field is key and language joined by a dot when one text is at fault, the key alone when
  // the whole entry is, and blank when there is no key to name. The second case puts a good entry
  // first, so the reader must name the entry at fault and not simply the first. A key with a dot
  // of its own is refused, as it would read like such a path.
  const Case cases[] = {
      {"no Chinese", R"({"GameOver": {"en": "Game Over"}})", "GameOver.zh"},
      {"no English", R"({"Ok": {"en": "Ok", "zh": "好"}, "GameOver": {"zh": "游戏结束"}})",
       "GameOver.en"},
      {"an empty English text", R"({"GameOver": {"en": "", "zh": "游戏结束"}})", "GameOver.en"},
      {"an empty Chinese text", R"({"GameOver": {"en": "Game Over", "zh": ""}})", "GameOver.zh"},
      {"a number for a text", R"({"GameOver": {"en": "Game Over", "zh": 3}})", "GameOver.zh"},
      {"a text for an entry", R"({"GameOver": "Game Over"})", "GameOver"},
      {"a key that is a path", R"({"Game.Over": {"en": "Game Over", "zh": "游戏结束"}})",
       "Game.Over"},
      {"a list for the file", R"(["Game Over"])", ""},
      {"an empty key", R"({"": {"en": "Play again", "zh": "再玩一次"}})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReadTexts(engine::ParseJson(c.text, kFile), kFile);
      // Reached only if nothing was thrown. It records the failure without ending the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& e) {
      EXPECT_EQ(e.file(), kFile);
      EXPECT_EQ(e.field(), c.field) << e.what();
    }
  }
}

TEST(TextsTest, ATextIsAskedForByKeyAndLanguage) {
  // The bare text under "_notes" would be refused as an entry, yet here it is skipped and not
  // counted, which leaves a size of 1.
  const TextTable table = ReadTexts(engine::ParseJson(R"({
    "_notes": "ignored",
    "GameOver": {"en": "Game Over", "zh": "游戏结束"}
  })",
                                                      kFile),
                                    kFile);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.Get("GameOver", 0), "Game Over");
  EXPECT_EQ(table.Get("GameOver", 1), "游戏结束");
  // A language other than 0 or 1, above or below, falls back to English.
  EXPECT_EQ(table.Get("GameOver", 7), "Game Over");
  EXPECT_EQ(table.Get("GameOver", -1), "Game Over");
  EXPECT_FALSE(table.Has("_notes"));
  // An unknown key comes back as its own text, so a lookup always has something to show.
  EXPECT_EQ(table.Get("NoSuchText", 1), "NoSuchText");
}

// The shipped file holds every text the screens ask for, in both languages.
TEST(TextsTest, TheShippedTextsHoldEveryScreenText) {
  const TextTable table = LoadTexts(DataDir() / "texts.json");
  for (const char* key :
       {"GameOver", "PlayAgain", "Continue", "NewBest", "NotEnoughCoinsToRevive"}) {
    EXPECT_TRUE(table.Has(key)) << key;
    // A missing key would give its own name for both languages, so the two texts being different
    // also rules that out.
    EXPECT_NE(table.Get(key, 0), table.Get(key, 1)) << key;
  }
}

// A texts file without a text that a screen shows would show the key's name instead: it is
// refused when the game starts, naming the file and the key.
TEST(TextsTest, AFileWithoutAScreenTextIsRefusedAtStartUp) {
  const engine::Json shipped = engine::Json::parse(std::ifstream(DataDir() / "texts.json"));
  for (const char* key : {"Title", "PotionBought", "LeaderboardEmpty", "HudBalance"}) {
    SCOPED_TRACE(key);
    TempDir folder;
    // The other data files are copied unchanged, so the texts file is the only one with something
    // to refuse.
    for (const char* name : {"game.json", "levels.json", "services.json"}) {
      std::filesystem::copy_file(DataDir() / name, folder.path() / name);
    }
    engine::Json texts = shipped;
    // Exactly one entry must go. A misspelt key would erase nothing, and the file would then be
    // accepted for the wrong reason.
    ASSERT_EQ(texts.erase(key), 1u);
    const std::filesystem::path file = folder.path() / "texts.json";
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before the scenes are registered.
    std::ofstream(file) << texts.dump();
    TempDir store;
    engine::Engine engine(
        engine::EngineConfig{.dataDir = store.path(), .seed = 7, .logToStderr = false});
    try {
      RegisterScenes(engine, {.dataFolder = folder.path()});
      ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& e) {
      EXPECT_EQ(e.file(), file.string());
      EXPECT_EQ(e.field(), key);
      EXPECT_NE(e.expected().find("\"en\" and \"zh\""), std::string::npos) << e.what();
    }
    // Reached with or without the exception, and while the engine still exists, so the static
    // state does not stay bound to an engine that ends with this pass.
    ConstantVariable::Unbind(engine);
  }
}

class ScreenTextsTest : public GameFixture {
 protected:
  // Follows the names down one level at a time. A missing step is returned as text, so the failed
  // comparison says which name was not found instead of crashing. The last object must hold a
  // Text.
  std::string Shown(engine::Transform& root, std::initializer_list<const char*> path) {
    engine::Transform* at = &root;
    for (const char* name : path) {
      at = at->Find(name);
      if (!at) return "(missing " + std::string(name) + ")";
    }
    return at->gameObject().GetComponent<engine::Text>()->text;
  }
  std::string ButtonCaption(const engine::GameObject* button) {
    if (!button) return "(missing button)";
    return button->GetComponentInChildren<engine::Text>()->text;
  }
};

TEST_F(ScreenTextsTest, ThePlayScreenSpeaksTheLanguageChosenAtBoot) {
  struct Case {
    int language;
    const char* gameOver;
    const char* playAgain;
    const char* newBest;
    const char* cont;
  };
  for (const Case& c : {Case{0, "Game Over", "Play again", "New best", "Continue"},
                        Case{1, "游戏结束", "再玩一次", "新纪录", "继续"}}) {
    SCOPED_TRACE(c.language);
    // Set before the load, because the captions are taken in the chosen language when the scene is
    // built.
    ConstantVariable::getLanguage = c.language;
    engine_->LoadScene(kGameScene);
    Frames(1);
    GameController& gc = *engine_->FindObjectOfType<GameController>();
    LevelProgressManager& p = progress();
    engine::Transform& panel = gc.GameOverPanel->transform();
    // The panel is never opened here; its captions are already in place after loading and can be
    // read while it is hidden.
    EXPECT_EQ(Shown(panel, {"Card", "Title"}), c.gameOver);
    EXPECT_EQ(ButtonCaption(&panel.Find("Card")->Find("RestartButton")->gameObject()), c.playAgain);
    EXPECT_EQ(Shown(p.HighScoreLbl->transform(), {"Caption"}), c.newBest);
    EXPECT_EQ(ButtonCaption(p.ContinueBtn.get()), c.cont);
  }
}

}  // namespace
}  // namespace tessaro::test

// The player's language on every fixed label: the texts data holds both languages for every
// entry, each label shows the one chosen at boot, and every label fits its box in both, with
// real Chinese glyphs, at the default window and at the smallest one the game allows.
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Window.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/data/SceneData.h"
#include "game/data/Texts.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/LanguageHandler.h"
#include "game/flow/SettingsHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// Collects the distinct markers made of one digit in braces. Being a set, the result ignores order
// and repetition: "{1} of {0}, {1}" gives {0} and {1}, so a translation may move or repeat a
// marker but not drop or invent one. A two-digit marker such as {10} does not match the pattern.
std::set<std::string> Placeholders(const std::string& text) {
  static const std::regex kPlaceholder(R"(\{[0-9]\})");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder);
       it != std::sregex_iterator(); ++it) {
    found.insert(it->str());
  }
  return found;
}

TEST(TextsDataTest, EveryEntryHasBothLanguagesWithTheSamePlaceholders) {
  const TextTable texts = LoadTexts(DataDir() / "texts.json");
  const std::vector<std::string> keys = texts.keys();
  // Both sizes must agree, or the loop below could skip entries; an empty table would let it pass
  // with nothing checked.
  ASSERT_EQ(keys.size(), texts.size());
  ASSERT_FALSE(keys.empty());
  for (const std::string& key : keys) {
    // Index 0 is English and 1 is Chinese, the same numbers that getLanguage takes in
    // LoadEverything.
    const std::string english = texts.Get(key, 0);
    const std::string chinese = texts.Get(key, 1);
    EXPECT_FALSE(english.empty()) << key << " has no English";
    EXPECT_FALSE(chinese.empty()) << key << " has no Chinese";
    EXPECT_EQ(Placeholders(english), Placeholders(chinese)) << key;
  }
}

// Shared ground for the two parameterized suites below: LoadEverything brings up the whole
// interface in one language and window size, and Handlers then gathers the labels to check. The
// font library is static, so it is made once for a suite instead of once for each test.
class LanguageTest : public GameFixture {
 protected:
  static void SetUpTestSuite() { fonts_ = std::make_unique<engine::FontLibrary>(); }
  static void TearDownTestSuite() { fonts_.reset(); }

  // The scene with its start screen and every menu and panel shown, so that each label wakes.
  void LoadEverything(int language, glm::ivec2 window = {540, 960}) {
    // The language, the start-screen flag and the screen size are set before LoadGame, because the
    // labels take the language at boot and the scene must come up with its start screen at the
    // tested size.
    ConstantVariable::getLanguage = language;
    ConstantVariable::needStartScreen = true;
    engine_->ui().set_screenSize(window.x, window.y);
    LoadGame();
    GameController& gc = hub();
    SettingsHandler& settings = *engine_->FindObjectOfType<SettingsHandler>();
    // The list holds the addresses of the references, so each entry is dereferenced twice: once
    // for the member and once for the object it refers to.
    for (const auto* screen :
         {&gc.ReviewScreen, &gc.GameOverPanel, &gc.PausePanel, &gc.PotionStoreScreen,
          &settings.SettingsScreen, &settings.DifficultyScreen}) {
      (*screen)->SetActive(true);
    }
    engine_->FindObjectOfType<DailyRewardHandler>()->DailyRewardScreen->SetActive(true);
    // One frame lets the newly shown labels wake before a test reads them.
    Frames(1);
  }

  // The scene owns the handlers; the returned pointers hold only while that scene stays loaded, so
  // gather them again after another load.
  std::vector<LanguageHandler*> Handlers() const {
    std::vector<LanguageHandler*> found;
    for (const auto& object : engine_->activeScene().objects()) {
      if (auto* handler = object->GetComponent<LanguageHandler>()) found.push_back(handler);
    }
    return found;
  }

  static std::unique_ptr<engine::FontLibrary> fonts_;
};

std::unique_ptr<engine::FontLibrary> LanguageTest::fonts_;

class LabelLanguageTest : public LanguageTest, public ::testing::WithParamInterface<int> {};

TEST_P(LabelLanguageTest, EveryFixedLabelShowsTheLanguageChosenAtBoot) {
  const int language = GetParam();
  LoadEverything(language);
  const std::vector<LanguageHandler*> handlers = Handlers();
  // A lower bound, so that the loop below cannot pass merely because few or no labels were found.
  EXPECT_GE(handlers.size(), 30u) << "the start screen, the panels and the menus";
  for (const LanguageHandler* handler : handlers) {
    const auto* label = handler->gameObject().GetComponent<engine::Text>();
    ASSERT_NE(label, nullptr) << handler->gameObject().name();
    // The handler carries both strings; the label must show the one that matches the boot
    // language.
    EXPECT_EQ(label->text, language == 1 ? handler->ChinesText : handler->EnglishText)
        << handler->gameObject().name();
    // A key the texts lack reads as the key in both languages; only the title is the same.
    if (handler->EnglishText != "Tessaro") {
      EXPECT_NE(handler->EnglishText, handler->ChinesText) << handler->gameObject().name();
    }
  }
  // A label built by the start screen and one built by the menus.
  const engine::Transform& play =
      *FindButton(hub().StartScreen->transform(), "PlayButton")->transform().Find("Text");
  // Compared with the texts data directly, since the loop above only proves that a label agrees
  // with its own handler.
  EXPECT_EQ(play.gameObject().GetComponent<engine::Text>()->text,
            LoadTexts(DataDir() / "texts.json").Get("Play", language));
  const SettingsHandler& settings = *engine_->FindObjectOfType<SettingsHandler>();
  const engine::Transform& title =
      *settings.SettingsScreen->transform().Find("Card")->Find("Title");
  // The expected words are written out here, so a wrong entry in the data cannot agree with
  // itself.
  EXPECT_EQ(title.gameObject().GetComponent<engine::Text>()->text,
            language == 1 ? "设置" : "Settings");
}

INSTANTIATE_TEST_SUITE_P(Languages, LabelLanguageTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Chinese" : "English"; });

class LabelFitTest : public LanguageTest, public ::testing::WithParamInterface<glm::ivec2> {};

// One load in English is enough for both languages: the two strings of each handler are laid out
// directly in the label's box, whatever the label shows. Only the window size varies between
// cases.
TEST_P(LabelFitTest, EveryLabelFitsItsBoxInBothLanguagesWithRealGlyphs) {
  LoadEverything(0, GetParam());
  const glm::vec2 canvas = engine_->ui().canvasSize();
  engine::TextLayout layout(*fonts_);
  for (const LanguageHandler* handler : Handlers()) {
    const auto& object = handler->gameObject();
    const auto* label = object.GetComponent<engine::Text>();
    glm::vec2 min, max;
    object.GetComponent<engine::RectTransform>()->GetWorldCorners(min, max);
    const glm::vec2 box = max - min;
    // Half a unit of slack on each side absorbs rounding in the layout.
    EXPECT_TRUE(min.x >= -0.5f && min.y >= -0.5f && max.x <= canvas.x + 0.5f &&
                max.y <= canvas.y + 0.5f)
        << object.name() << " lies off the screen";
    for (const std::string* text : {&handler->EnglishText, &handler->ChinesText}) {
      // Uses the label's own size, weight and alignment, so the measured block matches what the
      // label would need on screen.
      const engine::TextBlock& block = layout.Layout({.text = *text,
                                                      .fontSize = label->fontSize,
                                                      .bold = label->bold,
                                                      .anchor = label->alignment,
                                                      .box = box});
      // Width and height are both checked: a text that wraps can stay narrow enough and still need
      // too many lines.
      EXPECT_LE(block.extent.x, box.x + 0.5f) << '"' << *text << "\" is too wide";
      EXPECT_LE(block.extent.y, box.y + 0.5f)
          << '"' << *text << "\" needs " << block.lines << " lines, more than its box holds";
      for (const engine::LaidGlyph& glyph : block.glyphs) {
        // Glyph index 0 is the font's missing-glyph entry, so it marks a character that no font
        // could supply.
        EXPECT_NE(glyph.glyph, 0u) << '"' << *text << "\" has a character no font draws";
      }
    }
  }
}

// The second size comes from the window defaults and follows them when they change. The two sizes
// must differ, because GoogleTest rejects two cases with the same generated name.
INSTANTIATE_TEST_SUITE_P(Windows, LabelFitTest,
                         ::testing::Values(glm::ivec2(540, 960),
                                           glm::ivec2(engine::WindowDesc{}.minWidth,
                                                      engine::WindowDesc{}.minHeight)),
                         [](const auto& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace tessaro::test

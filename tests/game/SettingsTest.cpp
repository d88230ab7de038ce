// The settings and the difficulty screen through the real scene: the first launch's forced
// choice, a change of difficulty ending the saved run, the sound switch, rating, sharing and
// the tutorial.
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/TextFormat.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/SettingsHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// Plays the settings and difficulty screens with taps and keys in the loaded game scene, then
// checks both what is shown and what ConstantVariable stores. A test writes the stored values it
// depends on before LoadGame, so the scene starts from them, and reaches the screens through the
// same buttons a player uses. SettingsTest holds the shared helpers, and the sound and share tests
// add a parameter to it. Relaunch replaces the engine but keeps the store, which separates what is
// saved from what only lives in memory.
constexpr const char* kSomeRun = R"({"Score":12})";

class SettingsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ConstantVariable::needStartScreen = true;
  }
  // Looked up anew at each call, so it stays valid after a scene reload or Relaunch has replaced
  // the component.
  SettingsHandler& settings() const { return *engine_->FindObjectOfType<SettingsHandler>(); }
  // Asks for activeInHierarchy, so an object that is itself active under a hidden parent counts as
  // not shown. An empty reference counts as not shown too.
  static bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
  }
  // The difficulty screen's own close button. It is found even while switched off, which is how
  // the first-launch tests can read its activeSelf.
  engine::GameObject& Close() const {
    return FindButton(settings().DifficultyScreen->transform(), "Close")->gameObject();
  }
  // The frame after the tap lets the press take effect before the caller checks anything. A
  // missing button fails the test but returns only from this helper, so the caller's next lines
  // still run.
  void Tap(engine::GameObject& screen, const char* name) {
    engine::Button* button = FindButton(screen.transform(), name);
    ASSERT_NE(button, nullptr) << name;
    pointer_->Tap(button->gameObject());
    Frames(1);
  }
  // Needs the start screen showing and the settings closed. It leaves the difficulty screen open
  // on top of the settings, the state from which a change can be made or closed.
  void OpenDifficultyFromSettings() {
    Tap(*hub().StartScreen, "SettingsButton");
    ASSERT_TRUE(Shown(settings().SettingsScreen));
    Tap(*settings().SettingsScreen, "DifficultyButton");
    ASSERT_TRUE(Shown(settings().DifficultyScreen));
  }
  // A new process on the same store, opening on the start screen.
  void Relaunch() {
    // The pointer was built on the engine, and Unbind needs the engine alive, so the order is
    // pointer, Unbind, engine.
    pointer_.reset();
    ConstantVariable::Unbind(*engine_);
    engine_.reset();
    ConstantVariable::ResetFlags();
    // Set after ResetFlags so that the reset cannot undo it.
    ConstantVariable::needStartScreen = true;
    // The same dir_ as before is what carries the saved values over to the new engine.
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineConfig{.dataDir = dir_.path(), .seed = 7, .logToStderr = false});
    // Registers the scenes but loads none: the caller follows with LoadGame, after any further
    // set-up.
    RegisterScenes(*engine_);
    pointer_ = std::make_unique<engine::ScriptedPointer>(*engine_);
  }
  // Which difficulty buttons carry the mark, easy first.
  std::vector<bool> Marks() const {
    // Reads activeSelf, not Shown, so the marks can be checked after a choice has closed the
    // screen.
    std::vector<bool> marks;
    for (const auto& button : settings().DifficultyBtns) {
      marks.push_back(button->transform().Find("Selected")->gameObject().activeSelf());
    }
    return marks;
  }
};

TEST_F(SettingsTest, TheFirstLaunchAsksForADifficultyAndCannotBeLeftWithoutOne) {
  // 0 means the question is still open. Only a choice turns it into 1; showing the screen does
  // not.
  ConstantVariable::SetInt(keys::FirstTime, 0);
  LoadGame();
  ASSERT_TRUE(Shown(settings().DifficultyScreen));
  EXPECT_FALSE(Close().activeSelf());
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::None);
  EXPECT_EQ(ConstantVariable::GetInt(keys::FirstTime), 0) << "asked, not yet answered";

  // Neither Esc nor a tap beside the buttons leaves it; the start screen below takes nothing.
  pointer_->Back();
  Frames(2);
  // Press and release fall in separate frames, as a real tap does, so the dim layer gets a
  // complete click.
  pointer_->Press({40.0f, 40.0f});  // on the dim layer, beside the card
  Frames(1);
  pointer_->Release();
  Frames(1);
  EXPECT_TRUE(Shown(settings().DifficultyScreen));
  EXPECT_TRUE(Shown(hub().StartScreen));

  Tap(*settings().DifficultyScreen, "MediumButton");
  EXPECT_FALSE(Shown(settings().DifficultyScreen));
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::MEDIUM);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(ConstantVariable::GetInt(keys::FirstTime), 1);

  // Reloading starts the scene again in the same process. The stored 1 now keeps the question
  // away.
  engine_->ReloadActiveScene();
  Frames(2);
  EXPECT_FALSE(Shown(settings().DifficultyScreen)) << "asked once per installation";
}

TEST_F(SettingsTest, TheDifficultyScreenSpeaksOfASavedRunOnlyWhereAChangeCanEndOne) {
  ConstantVariable::SetInt(keys::FirstTime, 0);
  LoadGame();
  ASSERT_TRUE(Shown(settings().DifficultyScreen));
  EXPECT_EQ(settings().DifficultyHelp->text,
            "Harder courses score more per block. You can change it later in Settings.");
  Tap(*settings().DifficultyScreen, "MediumButton");
  // The scene has not been reloaded since the first text was read, so the help text must change
  // within the same scene once a choice exists.
  OpenDifficultyFromSettings();
  EXPECT_EQ(settings().DifficultyHelp->text,
            "Harder courses score more per block. A change ends the saved run.");
}

// A player who quits on the first launch's difficulty screen is asked again at the next
// launch, and so is one whose store was marked as asked before any choice was made (the game
// once marked it when the screen opened): without a difficulty nothing would ever score.
TEST_F(SettingsTest, TheFirstLaunchQuestionComesBackUntilADifficultyIsChosen) {
  struct Case {
    const char* what;
    int firstTime;
    bool storeNone;
  };
  for (const Case& c :
       {Case{"a fresh install", 0, false}, Case{"marked as asked, difficulty None", 1, true}}) {
    SCOPED_TRACE(c.what);
    // Restarts the fixture by hand, because the cases share one test body and the second must not
    // inherit the first one's stored choice.
    TearDown();
    SetUp();
    ConstantVariable::SetInt(keys::FirstTime, c.firstTime);
    // Writes None explicitly, as opposed to the fresh install, where no difficulty has been
    // stored. Both must lead to the question.
    if (c.storeNone) ConstantVariable::set_gameDifficulty(GameDifficulty::None);
    // Two launches end without a choice, the third (the LoadGame after the loop) chooses hard, and
    // the fourth must no longer ask.
    for (int launch = 1; launch <= 2; ++launch) {
      SCOPED_TRACE(launch);
      LoadGame();
      ASSERT_TRUE(Shown(settings().DifficultyScreen));
      EXPECT_FALSE(Close().activeSelf());
      EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::None);
      Relaunch();  // quit without a choice
    }
    LoadGame();
    Tap(*settings().DifficultyScreen, "HardButton");
    EXPECT_EQ(ConstantVariable::GetInt(keys::FirstTime), 1);
    // A new engine on the same store shows that the choice was saved and not merely held in
    // memory.
    Relaunch();
    LoadGame();
    EXPECT_FALSE(Shown(settings().DifficultyScreen));
    EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::HARD);
  }
}

// Enter makes the choice a player would most likely make: the difficulty already set, else
// medium. It is a choice, so the first-launch screen may close on it.
TEST_F(SettingsTest, EnterOnTheDifficultyScreenTakesTheHighlightedChoice) {
  ConstantVariable::SetInt(keys::FirstTime, 0);
  LoadGame();
  ASSERT_TRUE(Shown(settings().DifficultyScreen));
  PressDesktopKey(*engine_, DesktopKey::Main);
  Frames(1);
  EXPECT_FALSE(Shown(settings().DifficultyScreen));
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::MEDIUM);

  // The second half starts from a set difficulty, so Enter now has hard highlighted instead of the
  // fallback medium. The saved run is planted to show that taking the same difficulty again leaves
  // it alone.
  ConstantVariable::set_gameDifficulty(GameDifficulty::HARD);
  ConstantVariable::SetString(keys::ContinueData, "{\"kept\":1}");
  settings().DifficultyScreen->SetActive(true);
  PressDesktopKey(*engine_, DesktopKey::Main);
  Frames(1);
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::HARD);
  EXPECT_TRUE(Shown(settings().DifficultyScreen)) << "the same difficulty changes nothing";
  EXPECT_EQ(ConstantVariable::GetString(keys::ContinueData), "{\"kept\":1}");
}

TEST_F(SettingsTest, TheArrowsMoveTheFrameThatEnterTakesOnTheDifficultyScreen) {
  ConstantVariable::SetInt(keys::FirstTime, 0);
  // Set before the scene loads, because this test follows the highlight frames that a keyboard
  // player steers by.
  engine_->input().set_keyboardLikely(true);
  LoadGame();
  ASSERT_TRUE(Shown(settings().DifficultyScreen));
  // One entry per button: easy, medium, hard. It goes through Shown, so it is meaningful only
  // while the difficulty screen is open; behind a closed screen all three would read false.
  const auto framed = [this] {
    std::vector<bool> shown;
    for (const auto& frame : settings().DifficultyHighlights) shown.push_back(Shown(frame));
    return shown;
  };
  EXPECT_EQ(framed(), (std::vector<bool>{false, true, false})) << "the first launch's medium";
  PressDesktopKey(*engine_, DesktopKey::Next);
  EXPECT_EQ(framed(), (std::vector<bool>{false, false, true})) << "from medium to hard";
  PressDesktopKey(*engine_, DesktopKey::Next);
  EXPECT_EQ(framed(), (std::vector<bool>{false, false, true})) << "hard is the last";
  // One press more than needed: hard to medium, medium to easy, and the third must stay on easy
  // instead of wrapping round to hard.
  for (int i = 0; i < 3; ++i) PressDesktopKey(*engine_, DesktopKey::Previous);
  EXPECT_EQ(framed(), (std::vector<bool>{true, false, false}));
  // Takes easy, which differs from the medium the screen opened on, so it proves that Enter
  // follows the moved frame.
  PressDesktopKey(*engine_, DesktopKey::Main);
  Frames(1);
  EXPECT_FALSE(Shown(settings().DifficultyScreen));
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::EASY);

  // Elsewhere the arrows do nothing: no screen opens, nothing is chosen.
  PressDesktopKey(*engine_, DesktopKey::Next);
  PressDesktopKey(*engine_, DesktopKey::Previous);
  Frames(1);
  EXPECT_TRUE(Shown(hub().StartScreen));
  EXPECT_FALSE(Shown(settings().SettingsScreen));
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::EASY);

  // Opened again from the settings, the frame starts on the difficulty set.
  OpenDifficultyFromSettings();
  EXPECT_EQ(framed(), (std::vector<bool>{true, false, false}));
}

// The settings say which difficulty is set; the difficulty screen opened over them covers
// their card whole, so only its own close control shows.
TEST_F(SettingsTest, TheSettingsShowTheDifficultyAndOneCloseControl) {
  struct Case {
    int language;
    const char* easy;
    const char* hard;
  };
  for (const Case& c : {Case{0, "Easy", "Hard"}, Case{1, "简单", "困难"}}) {
    SCOPED_TRACE(c.language);
    // A fresh engine per language, with the language set before LoadGame so that the scene is
    // built with it.
    TearDown();
    SetUp();
    ConstantVariable::getLanguage = c.language;
    ConstantVariable::set_gameDifficulty(GameDifficulty::EASY);
    LoadGame();
    OpenDifficultyFromSettings();
    EXPECT_EQ(settings().DifficultyShown->text, c.easy);
    const auto corners = [](engine::GameObject& object) {
      glm::vec2 min, max;
      object.GetComponent<engine::RectTransform>()->GetWorldCorners(min, max);
      return std::pair{min, max};
    };
    engine::GameObject& settingsClose =
        FindButton(settings().SettingsScreen->transform(), "Close")->gameObject();
    // Equal corners put the upper close button exactly over the lower one, so the player sees a
    // single control.
    EXPECT_EQ(corners(Close()), corners(settingsClose));
    // The label on the settings has to follow the choice at once, without a reload of the scene.
    Tap(*settings().DifficultyScreen, "HardButton");
    EXPECT_EQ(settings().DifficultyShown->text, c.hard);
  }
}

TEST_F(SettingsTest, AChangeOfDifficultyEndsTheSavedRun) {
  ConstantVariable::set_gameDifficulty(GameDifficulty::EASY);
  // Stored before loading, so the start screen comes up with its continue button. The tests check
  // only whether this text is kept or dropped; its contents play no part in them.
  ConstantVariable::set_ContinueData(kSomeRun);
  LoadGame();
  ASSERT_TRUE(hub().continueBtn->gameObject().activeSelf());
  OpenDifficultyFromSettings();
  EXPECT_TRUE(Close().activeSelf()) << "opened from the settings it may be closed";
  EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false}));

  Tap(*settings().DifficultyScreen, "MediumButton");
  EXPECT_EQ(ConstantVariable::ContinueData(), "");
  // The button must go at once, or the start screen would still offer a run that no longer exists.
  EXPECT_FALSE(hub().continueBtn->gameObject().activeSelf());
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(Shown(settings().DifficultyScreen));
  EXPECT_TRUE(Shown(settings().SettingsScreen));
}

TEST_F(SettingsTest, TheSameDifficultyKeepsTheRunAndTheScreen) {
  ConstantVariable::set_gameDifficulty(GameDifficulty::HARD);
  ConstantVariable::set_ContinueData(kSomeRun);
  LoadGame();
  OpenDifficultyFromSettings();
  Tap(*settings().DifficultyScreen, "HardButton");
  EXPECT_EQ(ConstantVariable::ContinueData(), kSomeRun);
  EXPECT_TRUE(hub().continueBtn->gameObject().activeSelf());
  // A tap on the difficulty already set is not a change, so the screen stays open, whereas a real
  // change closes it.
  EXPECT_TRUE(Shown(settings().DifficultyScreen));
}

TEST_F(SettingsTest, EscClosesTheDifficultyScreenThenTheSettings) {
  LoadGame();
  OpenDifficultyFromSettings();
  // One Back closes one layer: the first takes the difficulty screen, the second the settings
  // beneath it, and the start screen remains.
  pointer_->Back();
  Frames(2);
  EXPECT_FALSE(Shown(settings().DifficultyScreen));
  EXPECT_TRUE(Shown(settings().SettingsScreen));
  pointer_->Back();
  Frames(2);
  EXPECT_FALSE(Shown(settings().SettingsScreen));
  EXPECT_TRUE(Shown(hub().StartScreen));
}

struct SoundCase {
  const char* name;
  int stored;
  // The stored value expected after each press in turn; its length is also the number of presses
  // made.
  std::vector<int> afterEachPress;
};

class SoundSwitchTest : public SettingsTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundSwitchTest, ZeroIsOnAndAnyOtherValueIsOff) {
  const SoundCase& c = GetParam();
  ConstantVariable::SetInt(keys::Sound, c.stored);
  LoadGame();
  // Only 0 maps to the on picture. A stored 5 therefore shows off, the first press stores 0 (on)
  // and the second stores 1 (off), so odd values disappear after one press.
  const auto sprite = [&](int stored) {
    return stored == 0 ? settings().SoundOn : settings().SoundOff;
  };
  Tap(*hub().StartScreen, "SettingsButton");
  EXPECT_EQ(settings().SoundBtn->sprite, sprite(c.stored));
  for (size_t i = 0; i < c.afterEachPress.size(); ++i) {
    Tap(*settings().SettingsScreen, "SoundButton");
    EXPECT_EQ(ConstantVariable::GetInt(keys::Sound), c.afterEachPress[i]) << "press " << i + 1;
    EXPECT_EQ(settings().SoundBtn->sprite, sprite(c.afterEachPress[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, SoundSwitchTest,
                         ::testing::Values(SoundCase{"On", 0, {1, 0}}, SoundCase{"Off", 1, {0, 1}},
                                           SoundCase{"OddValueCountsAsOff", 5, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, TheSoundKeyGoesThroughTheSwitch) {
  LoadGame();
  Tap(*hub().StartScreen, "SettingsButton");
  // Nothing is stored for the sound here, and it counts as 0, on. The settings are open, so the
  // picture on the button must follow the key as it follows a tap.
  PressDesktopKey(*engine_, DesktopKey::Sound);
  EXPECT_EQ(ConstantVariable::GetInt(keys::Sound), 1);
  EXPECT_EQ(settings().SoundBtn->sprite, settings().SoundOff);
  PressDesktopKey(*engine_, DesktopKey::Sound);
  EXPECT_EQ(ConstantVariable::GetInt(keys::Sound), 0);
  EXPECT_EQ(settings().SoundBtn->sprite, settings().SoundOn);
}

TEST_F(SettingsTest, RatingOpensTheStorePageAndKeepsTheSettingsOpen) {
  std::vector<std::string> opened;
  // Answering true reports that the page opened, so exactly one address may be tried.
  engine_->device().set_urlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  LoadGame();
  Tap(*hub().StartScreen, "SettingsButton");
  Tap(*settings().SettingsScreen, "RateButton");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], FormatText(hub().ratingLink, {engine_->device().applicationIdentifier()}));
  EXPECT_TRUE(Shown(settings().SettingsScreen));
  EXPECT_FALSE(settings().ShareNotice->gameObject().activeSelf());
}

TEST_F(SettingsTest, RatingSaysSoWhenNoStorePageOpens) {
  std::vector<std::string> tried;
  // Answering false makes each attempt fail, which sends the rating on to its second address and
  // then to the notice.
  engine_->device().set_urlOpener([&](const std::string& url) {
    tried.push_back(url);
    return false;
  });
  LoadGame();
  Tap(*hub().StartScreen, "SettingsButton");
  Tap(*settings().SettingsScreen, "RateButton");
  EXPECT_EQ(tried.size(), 2u) << "the store app's page, then the web store's";
  ASSERT_TRUE(settings().ShareNotice->gameObject().activeSelf());
  // The failure is told in the same notice line that sharing uses, so the text has to be checked
  // as well as its visibility.
  EXPECT_EQ(settings().ShareNotice->text, settings().StoreNotOpenedText);
  // Without this, a blank notice would match a blank expected text and the test would pass.
  EXPECT_FALSE(settings().StoreNotOpenedText.empty());
}

struct ShareCase {
  const char* name;
  int language;
  bool reached;
  const char* notice;
};

class ShareTest : public SettingsTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareTest, PutsTheTitleAndTheStoreLinkOutAndSaysWhetherItWorked) {
  const ShareCase& c = GetParam();
  ConstantVariable::getLanguage = c.language;
  std::vector<std::string> shared;
  // Replaces the device's sharer, so nothing leaves the test, and the text is caught for
  // comparison.
  engine_->device().set_sharer([&](const std::string& text) {
    shared.push_back(text);
    return c.reached;
  });
  LoadGame();
  Tap(*hub().StartScreen, "SettingsButton");
  Tap(*settings().SettingsScreen, "ShareButton");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0], "Tessaro " + ConstantVariable::googleStoreUrl);
  EXPECT_TRUE(ConstantVariable::googleStoreUrl.starts_with("https://"));
  const engine::Text& notice = *settings().ShareNotice;
  EXPECT_TRUE(notice.gameObject().activeInHierarchy());
  EXPECT_EQ(notice.text, c.notice);
  // The notice goes away by itself, without a tap, within these 2.5 seconds.
  Seconds(2.5f);
  EXPECT_FALSE(notice.gameObject().activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Settings, ShareTest,
                         ::testing::Values(ShareCase{"CopiedEnglish", 0, true, "Link copied"},
                                           ShareCase{"CopiedChinese", 1, true, "链接已复制"},
                                           ShareCase{"NoClipboard", 0, false,
                                                     "Could not copy the link"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, TheTutorialCanBePlayedAgain) {
  // Starts from a completed tutorial, so the test shows that completion does not block a replay,
  // and that starting one does not clear the mark.
  ConstantVariable::set_tutorialComplete(1);
  LoadGame();
  Tap(*hub().StartScreen, "SettingsButton");
  Tap(*settings().SettingsScreen, "TutorialButton");
  // Tap has already run one frame; this one lets the change of scene finish before the name is
  // read.
  Frames(1);
  EXPECT_EQ(engine_->activeScene().name(), kTutorialScene);
  EXPECT_EQ(ConstantVariable::tutorialComplete(), 1);
}

}  // namespace
}  // namespace tessaro::test

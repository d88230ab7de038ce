// The start screen, restart and exit, and the review prompt, through the real scene.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/KeyHintLine.h"
#include "game/progression/LevelHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class StartScreenTest : public GameFixture {
 protected:
  // The flag has to be set before the load, since the scene decides while starting whether to show
  // the start screen or go straight into play.
  void LoadWithStartScreen() {
    ConstantVariable::needStartScreen = true;
    LoadGame();
  }
  // An empty or dead handle counts as not shown, and so does an object that is active itself but
  // sits under a hidden parent.
  bool Shown(const engine::Ref<engine::GameObject>& object) const {
    return object && object->activeInHierarchy();
  }
  // The button is looked up under the given screen only, so another screen's button of the same
  // name is not pressed by mistake. A failed assertion returns from this helper alone and the
  // calling test runs on.
  void Tap(engine::GameObject& screen, const char* button) {
    engine::Button* b = FindButton(screen.transform(), button);
    ASSERT_TRUE(b) << button;
    pointer_->Tap(b->gameObject());
    Frames(1);
  }
};

TEST_F(StartScreenTest, TheFirstLoadShowsTheStartScreenWithItsReadOuts) {
  // Stored values go in before the load, because the read-outs are filled from them when the scene
  // starts.
  ConstantVariable::SetInt(keys::HighScore, 5);
  ConstantVariable::set_TotalCoins(37);
  LoadWithStartScreen();
  GameController& gc = hub();
  EXPECT_TRUE(Shown(gc.StartScreen));
  EXPECT_FALSE(Shown(gc.backBtn));
  EXPECT_FALSE(player().canJump);
  // The best score is padded to two digits, so 5 reads "05", while 37 coins already fill both
  // places.
  EXPECT_EQ(gc.BestScoreText->text, "05");
  EXPECT_EQ(gc.CointText->text, "37");
  const Leveldata& first = progress().levelHandler->leveldatas.front();
  EXPECT_EQ(gc.CurrentLvlName->text, first.LevelName[0]);
  EXPECT_EQ(gc.CurrentTaskDes->text, first.Stars.front().DescriptionL[0]);
  Frames(2);
  EXPECT_EQ(gc.StarsHome->childCount(), first.Stars.size());
  EXPECT_FALSE(gc.continueBtn->gameObject().activeSelf()) << "no run is stored";
}

// The keys are named only where a keyboard is at hand; the gesture is named to everyone.
TEST_F(StartScreenTest, TheHelpLineNamesTheKeysOnlyToAPlayerWithAKeyboard) {
  for (const int language : {0, 1}) {
    ConstantVariable::getLanguage = language;
    LoadWithStartScreen();
    auto* hints = engine_->FindObjectOfType<KeyHintLine>();
    ASSERT_TRUE(hints);
    const engine::Text& line = *hints->gameObject().GetComponent<engine::Text>();
    // The keyboard flag changes twice on one loaded scene, so the line has to follow it from frame
    // to frame and not just take its value at load.
    engine_->input().set_keyboardLikely(false);
    Frames(1);
    EXPECT_THAT(line.text, Not(HasSubstr("Esc")));
    EXPECT_THAT(line.text, HasSubstr(language == 0 ? "Hold to charge" : "按住蓄力"));
    engine_->input().set_keyboardLikely(true);
    Frames(1);
    EXPECT_THAT(line.text, HasSubstr("Esc"));
    EXPECT_THAT(line.text, HasSubstr(language == 0 ? "Enter play" : "Enter 开始"));
  }
}

TEST_F(StartScreenTest, ReadOutsFollowTheLanguage) {
  ConstantVariable::getLanguage = 1;
  LoadWithStartScreen();
  const Leveldata& first = progress().levelHandler->leveldatas.front();
  EXPECT_EQ(hub().CurrentLvlName->text, first.LevelName[1]);
  EXPECT_EQ(hub().CurrentTaskDes->text, first.Stars.front().DescriptionL[1]);
}

TEST_F(StartScreenTest, AfterTheLastStarOfTheLastLevelTheGoalIsEmpty) {
  engine_->LoadScene(kGameScene);
  // A copy, not a reference: the second load below replaces the scene whose handler owns these
  // levels.
  const std::vector<Leveldata> levels = progress().levelHandler->leveldatas;
  ConstantVariable::set_CurrentLevel(static_cast<int>(levels.size()) - 1);
  // One past the last star. With three stars the indices are 0 to 2, and 3 means that all of them
  // are done. The level index, in contrast, stays on its last valid value, so the level still has
  // a name to show.
  ConstantVariable::set_CurrentStar(static_cast<int>(levels.back().Stars.size()));
  ConstantVariable::needStartScreen = true;
  engine_->LoadScene(kGameScene);
  Frames(1);
  EXPECT_EQ(hub().CurrentTaskDes->text, "");
  EXPECT_EQ(hub().CurrentLvlName->text, levels.back().LevelName[0]);
}

TEST_F(StartScreenTest, PlayFadesTheScreenOutAndGivesInputAtTheEndOfTheFrame) {
  LoadWithStartScreen();
  // Stored after the load, so that pressing Play, and not the loading, is what has to clear it.
  ConstantVariable::set_ContinueData("{\"left\":\"over\"}");
  Tap(*hub().StartScreen, "PlayButton");
  EXPECT_EQ(ConstantVariable::ContinueData(), "") << "a new run clears the stored one";
  EXPECT_TRUE(player().canJump);
  EXPECT_TRUE(Shown(hub().backBtn));
  EXPECT_TRUE(Shown(hub().DontTouchHere));
  EXPECT_TRUE(Shown(hub().StartScreen)) << "still fading";
  // Long enough for the fade to end; only then is the screen switched off.
  Seconds(0.35f);
  EXPECT_FALSE(Shown(hub().StartScreen));
  EXPECT_EQ(progress().Coins(), 0);
  // The block counter is above zero before any jump is made, unlike the coins.
  EXPECT_GT(progress().blocksCounter(), 0);
}

TEST_F(StartScreenTest, RestartBeginsPlayAtOnceAndExitShowsTheStartScreen) {
  LoadWithStartScreen();
  Tap(*hub().StartScreen, "PlayButton");
  // Counts other than zero are set first, so the zeros after the restart show a real reset.
  progress().set_Coins(4);
  progress().set_Diamonds(2);
  hub().ClickToRestart();
  Frames(2);  // reloaded at the end of the first, started in the second
  EXPECT_FALSE(Shown(hub().StartScreen));
  EXPECT_TRUE(player().canJump);
  EXPECT_EQ(progress().Coins(), 0);
  EXPECT_EQ(progress().Diamonds(), 0);
  EXPECT_EQ(progress().CoinsCounter->text, "00");

  hub().ClickToExit();
  Frames(2);
  EXPECT_TRUE(Shown(hub().StartScreen));
  EXPECT_FALSE(player().canJump);
}

TEST_F(StartScreenTest, TheContinueButtonShowsOnlyWhileARunIsStored) {
  // An object without fields is enough, since the button depends on whether a run is stored and
  // not on what it holds.
  ConstantVariable::set_ContinueData("{}");
  LoadWithStartScreen();
  EXPECT_TRUE(hub().continueBtn->gameObject().activeSelf());
  ConstantVariable::set_ContinueData("");
  // Changing the stored run does not touch a button already on screen; it has to be refreshed by
  // this call.
  hub().SetContinueBtn();
  EXPECT_FALSE(hub().continueBtn->gameObject().activeSelf());
}

TEST_F(StartScreenTest, AReviewRequestShowsThePromptOnceAndLaterClosesIt) {
  ConstantVariable::SetInt(keys::ShowReview, 1);
  ConstantVariable::needToShowReview = true;
  LoadWithStartScreen();
  ASSERT_TRUE(Shown(hub().ReviewScreen));
  // The stored request is used up when the prompt appears, before any button on it is pressed.
  EXPECT_EQ(ConstantVariable::GetInt(keys::ShowReview), 0);
  Tap(*hub().ReviewScreen, "LaterButton");
  EXPECT_FALSE(Shown(hub().ReviewScreen));
  // Exit loads the start screen again, the place where a request still pending would bring the
  // prompt back.
  hub().ClickToExit();
  Frames(2);
  EXPECT_FALSE(Shown(hub().ReviewScreen)) << "one request, one prompt";
}

// Rate opens the store app's page, else the web store's (no desktop or browser opens a
// market:// address), and says so when neither opens instead of closing as if rated.
TEST_F(StartScreenTest, RateOpensTheStoreAppElseTheWebStoreElseSaysItCouldNot) {
  // storeApp and browser are the answers given to the two kinds of address; closes is whether the
  // prompt should then go away.
  struct Case {
    const char* what;
    bool storeApp;
    bool browser;
    bool closes;
  };
  for (const Case& c :
       {Case{"a phone's store app", true, true, true}, Case{"a desktop", false, true, true},
        Case{"nothing opens", false, false, false}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<std::string> tried;
    // This opener takes the place of the device's own, so no page opens during the test. It notes
    // each address in order and answers by its scheme.
    engine_->device().set_urlOpener([&](const std::string& url) {
      tried.push_back(url);
      return url.starts_with("market://") ? c.storeApp : c.browser;
    });
    ConstantVariable::needToShowReview = true;
    LoadWithStartScreen();
    // Read before the tap, so that the change of message after a failed attempt can be told from
    // the text shown at first.
    const std::string body = hub().ReviewMessage->text;
    Tap(*hub().ReviewScreen, "RateButton");
    ASSERT_FALSE(tried.empty());
    EXPECT_EQ(tried.front(), "market://details?id=" + engine_->device().applicationIdentifier());
    if (!c.storeApp) {
      // A refused store address leads to exactly one more attempt, the web page, whether or not
      // that one opens.
      ASSERT_EQ(tried.size(), 2u);
      EXPECT_EQ(tried.back(), ConstantVariable::googleStoreUrl);
    }
    EXPECT_EQ(Shown(hub().ReviewScreen), !c.closes);
    if (!c.closes) {
      EXPECT_NE(hub().ReviewMessage->text, body);
      EXPECT_EQ(hub().ReviewMessage->text, hub().StoreNotOpenedText);
    }
  }
}

// With no opener of its own the desktop refuses a store app's address, so the web page is
// the one that opens.
TEST(DeviceStoreTest, ADesktopHasNoStoreAppToOpen) {
  engine::Device device;
  EXPECT_FALSE(device.OpenURL("market://details?id=com.tessaro.game"));
}

// The run's read-outs stay out of sight behind the start screen and come with the run.
TEST_F(StartScreenTest, ThePlayReadOutsShowOnlyOnceTheRunStarts) {
  LoadWithStartScreen();
  ASSERT_TRUE(hub().PlayReadOuts);
  // The read-outs are hidden through the alpha of their group, so the test reads that value and
  // not whether the object is active.
  EXPECT_EQ(hub().PlayReadOuts->alpha, 0.0f);
  Tap(*hub().StartScreen, "PlayButton");
  Seconds(0.5f);
  EXPECT_EQ(hub().PlayReadOuts->alpha, 1.0f);
  hub().ClickToRestart();
  Frames(2);
  EXPECT_EQ(hub().PlayReadOuts->alpha, 1.0f) << "a restart plays at once";
}

TEST_F(StartScreenTest, AKeyDoesNotReachAButtonAnotherScreenCovers) {
  LoadWithStartScreen();
  // Another screen over the start screen, as the settings or the store put up.
  engine::Transform& screens = *hub().StartScreen->transform().parent();
  // Created last under the start screen's own parent, so it comes after that screen among the
  // siblings and lies over it.
  engine::GameObject& cover = engine_->activeScene().CreateObject("Cover", &screens);
  auto& rect = cover.AddComponent<engine::RectTransform>();
  // Anchors on the parent's opposite corners with no extra size stretch the cover over the whole
  // parent.
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
  cover.AddComponent<engine::Image>();
  Frames(1);
  PressDesktopKey(*engine_, DesktopKey::Main);
  Frames(2);
  EXPECT_FALSE(player().canJump) << "Play lies under the cover";
  EXPECT_TRUE(Shown(hub().StartScreen));
  // Destruction takes effect at the end of the frame, so one frame must pass before the key is
  // tried again. That the same key then works shows the cover was what held it back.
  engine_->Destroy(cover);
  Frames(1);
  PressDesktopKey(*engine_, DesktopKey::Main);
  Frames(1);
  EXPECT_TRUE(player().canJump);
}

TEST_F(StartScreenTest, BackClosesAMenuOpenedFromTheStartScreen) {
  LoadWithStartScreen();
  Frames(1);
  Tap(*hub().StartScreen, "PotionStoreButton");
  Frames(1);
  ASSERT_TRUE(Shown(hub().PotionStoreScreen));
  pointer_->Back();
  Frames(2);
  EXPECT_FALSE(Shown(hub().PotionStoreScreen));
  EXPECT_TRUE(Shown(hub().StartScreen)) << "one press closes one screen";
}

TEST_F(StartScreenTest, KeysPressTheButtonsOfTheScreenOnTop) {
  LoadWithStartScreen();
  Frames(1);
  PressDesktopKey(*engine_, DesktopKey::Main);  // Play
  Frames(1);
  EXPECT_TRUE(player().canJump);
  // The start screen stays up while it fades, so the wait lets it go before Esc is meant for the
  // game.
  Seconds(0.4f);
  pointer_->Back();  // Esc: pause
  Frames(1);
  EXPECT_TRUE(Shown(hub().PausePanel));
  EXPECT_FALSE(player().canJump);
  Frames(1);
  EXPECT_TRUE(engine_->paused());
  pointer_->Back();  // Esc again: continue
  Frames(2);         // the frame of the key is still paused; input is back at the end of the next
  EXPECT_FALSE(Shown(hub().PausePanel));
  EXPECT_TRUE(player().canJump);
  // Losing focus pauses at once: the panel is checked without a frame in between.
  OnFocusLost(*engine_);
  EXPECT_TRUE(Shown(hub().PausePanel));
  PressDesktopKey(*engine_, DesktopKey::Main);  // continue
  Frames(1);
  EXPECT_TRUE(player().canJump);

  const int sound = ConstantVariable::GetInt(keys::Sound);
  PressDesktopKey(*engine_, DesktopKey::Sound);
  // Sound is compared as off or on, zero or not, so the test does not depend on which number means
  // on. The second press must bring back the first state.
  EXPECT_NE(ConstantVariable::GetInt(keys::Sound) == 0, sound == 0);
  PressDesktopKey(*engine_, DesktopKey::Sound);
  EXPECT_EQ(ConstantVariable::GetInt(keys::Sound) == 0, sound == 0);
}

}  // namespace
}  // namespace tessaro::test

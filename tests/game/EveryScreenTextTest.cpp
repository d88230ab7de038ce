// Every text of every screen, in both languages: with a texts file that holds only the texts
// the start-up check asks for, no screen shows a key's name (a text it asks for and the check
// would let go missing), and the Chinese screens show no English text.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/data/Json.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/Block.h"
#include "game/data/SceneData.h"
#include "game/data/Texts.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/PotionStoreHandler.h"
#include "game/flow/SettingsHandler.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/LeaderBoardManager.h"
#include "game/tutorial/TutorialController.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// Runs the game on a copy of the data folder whose texts file is cut down to the required keys,
// while the full shipped table stays at hand for comparison. A label that needs a key outside the
// required set thus gives itself away. The parameter is the language index, 0 for English and 1
// for Chinese.
class EveryScreenTextTest : public GameFixture, public ::testing::WithParamInterface<int> {
 protected:
  // The base SetUp has already registered the scenes with the shipped data, so its engine is
  // replaced by one that reads the reduced folder.
  void SetUp() override {
    GameFixture::SetUp();
    shipped_ = LoadTexts(DataDir() / "texts.json");
    // The data as shipped, but for the texts: only those the start-up check requires.
    for (const char* name : {"game.json", "levels.json", "services.json"}) {
      std::filesystem::copy_file(DataDir() / name, data_.path() / name);
    }
    engine::Json all = engine::Json::parse(std::ifstream(DataDir() / "texts.json"));
    engine::Json required = engine::Json::object();
    for (std::string_view key : ScreenTextKeys())
      required[std::string(key)] = all[std::string(key)];
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before RegisterScenes reads the folder.
    std::ofstream(data_.path() / "texts.json") << required.dump();
    // The pointer was made on the old engine and the variables are bound to it, so both are let go
    // before that engine is destroyed by the assignment below.
    pointer_.reset();
    ConstantVariable::Unbind(*engine_);
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineConfig{.dataDir = dir_.path(), .seed = 7, .logToStderr = false});
    RegisterScenes(*engine_, {.language = GetParam(), .dataFolder = data_.path()});
    pointer_ = std::make_unique<engine::ScriptedPointer>(*engine_);
    // Repeats for the new engine what the base SetUp did for the old one; with the tutorial marked
    // complete as well, the test expects the boot scene to lead to the game scene.
    ConstantVariable::SetInt(keys::FirstTime, 1);
    ConstantVariable::set_tutorialComplete(1);
  }

  // Looks at every label there is now, shown or not.
  void Look(const std::string& where) {
    const int language = GetParam();
    for (engine::Component* c : engine_->components()) {
      const auto* label = dynamic_cast<engine::Text*>(c);
      if (label) Check(where + ": " + label->gameObject().name(), label->text, language);
    }
  }
  // Compares the whole text with every shipped key. A key whose proper text equals its own name is
  // let through, and so is a text that reads the same in both languages, since neither shows that
  // something is missing.
  void Check(const std::string& where, const std::string& text, int language) {
    if (text.empty()) return;
    for (const std::string& key : shipped_.keys()) {
      const bool english = text == shipped_.Get(key, 0) && text != shipped_.Get(key, 1);
      EXPECT_FALSE(text == key && text != shipped_.Get(key, language))
          << where << " shows the name of the text " << key;
      EXPECT_FALSE(language == 1 && english) << where << " shows English: " << text;
    }
  }
  void Tap(engine::GameObject& screen, const char* name) {
    engine::Button* button = FindButton(screen.transform(), name);
    ASSERT_NE(button, nullptr) << name;
    pointer_->Tap(button->gameObject());
    Frames(1);
  }

  // The complete table, including the keys left out of the reduced file; Check could not recognise
  // a missing key's name without them.
  TextTable shipped_;
  TempDir data_;
};

TEST_P(EveryScreenTextTest, NoScreenShowsAKeyOrAnotherLanguage) {
  const int language = GetParam();
  // These flags are set before the boot scene loads, and undo the base SetUp's choice to start
  // without the start screen.
  ConstantVariable::needStartScreen = true;
  ConstantVariable::giveReward = true;
  ConstantVariable::needToShowReview = true;
  ConstantVariable::set_CurrentLevel(6);  // its stars need a harder difficulty than easy
  engine_->LoadScene(kBootScene);
  Look("boot");
  ASSERT_TRUE(Until([&] { return engine_->activeScene().name() == kGameScene; }));
  Frames(2);
  Look("start screen, reward and review");

  GameController& gc = hub();
  gc.ReviewScreen->SetActive(false);
  DailyRewardHandler& reward = *engine_->FindObjectOfType<DailyRewardHandler>();
  reward.DailyRewardScreen->SetActive(false);
  SettingsHandler& settings = *engine_->FindObjectOfType<SettingsHandler>();
  Tap(*gc.StartScreen, "SettingsButton");
  Tap(*settings.SettingsScreen, "ShareButton");
  Look("settings after sharing");
  // Opening a link now reports failure, so the screen is read as it stands after a rating page
  // that could not be opened.
  engine_->device().set_urlOpener([](const std::string&) { return false; });
  Tap(*settings.SettingsScreen, "RateButton");
  Look("settings after rating");
  Tap(*settings.SettingsScreen, "DifficultyButton");
  Look("difficulty");
  // One press for each screen opened above, difficulty and then settings, which leads back to the
  // start screen.
  PressDesktopKey(*engine_, DesktopKey::Back);
  PressDesktopKey(*engine_, DesktopKey::Back);
  Frames(2);

  ConstantVariable::set_TotalCoins(0);
  Tap(*gc.StartScreen, "PotionStoreButton");
  Tap(*gc.PotionStoreScreen, "BuyButton");
  Look("store, coins short");
  ConstantVariable::set_TotalCoins(100);
  Tap(*gc.PotionStoreScreen, "BuyButton");
  Look("store, bought");
  PressDesktopKey(*engine_, DesktopKey::Back);
  Frames(2);

  Tap(*gc.StartScreen, "PlayButton");
  Seconds(0.5f);
  LevelProgressManager& p = progress();
  // Sets up a landing that ends in the no-star card: nothing is left to pick up on the next block,
  // and the counter stands at its last block. The newest block may carry no pickup, hence the test
  // before Destroy.
  p.DiamondBlockList.clear();
  p.CoinBlockList.clear();
  if (engine::GameObject* pickup = newestBlock().GetComponent<Block>()->coinOrDia.get()) {
    engine_->Destroy(*pickup);
  }
  p.set_blocksCounter(1);
  JumpToNext();
  ASSERT_TRUE(Until([&] { return p.StarReason->gameObject().activeSelf(); }));
  Look("no-star card");
  ASSERT_TRUE(Until([&] { return p.ContinueBtn->activeSelf(); }));
  pointer_->Tap(*p.ContinueBtn);
  Seconds(1.0f);
  Look("break card");
  // Closing one card may bring up another, so this goes on until none is shown. Each card is read
  // a second time once it can be closed, as its labels may have changed by then.
  while (BreakCard* card = ShownBreakCard(*engine_)) {
    ASSERT_TRUE(Until([&] { return card->closable(); }));
    Look("break card, closable");
    card->ClickToClose();
    Frames(2);
  }

  gc.ClickToBack();
  Frames(1);
  Look("pause");
  gc.ClickToContinue();
  Frames(2);
  // With neither coins nor a revive potion, the tap on ReviveButton further down has to be
  // refused, which brings up the text for missing coins.
  ConstantVariable::set_TotalCoins(0);
  ConstantVariable::set_revivePotion(0);
  ASSERT_TRUE(Until([&] { return player().canJump; }));
  Seconds(0.6f);
  // Aims 6 units past the centre of the next block, well beyond its edge, so that the character
  // falls and the run ends.
  HoldFrames(FramesFor(DistanceToNext() + 6.0f));
  ASSERT_TRUE(Until([&] { return gc.GameOverPanel->activeSelf(); }));
  Tap(*gc.GameOverPanel, "ReviveButton");
  Look("game over, coins short");

  LeaderBoardManager::Instance->OnShowLeaderBoard();
  ASSERT_TRUE(Until([&] { return ShownLeaderboardScreen(*engine_) != nullptr; }));
  Look("leaderboard, signed out");
  PressDesktopKey(*engine_, DesktopKey::Main);  // signs in, and the board opens again
  // Both conditions are needed: being signed in does not by itself mean that the board is on
  // screen again.
  ASSERT_TRUE(Until([&] {
    return LeaderBoardManager::Instance->signedIn() && ShownLeaderboardScreen(*engine_) != nullptr;
  }));
  Look("leaderboard, signed in");

  engine_->LoadScene(kTutorialScene);
  Frames(2);
  Look("tutorial");
  const TutorialController& tutorial = *engine_->FindObjectOfType<TutorialController>();
  // These instructions are checked straight from their lists, which hold one text per language.
  // The size is asserted first because the language is used as the index.
  for (const auto* list : {&tutorial.releaseFinger, &tutorial.fingerEarly}) {
    ASSERT_EQ(list->size(), 2u);
    Check("tutorial instruction", (*list)[static_cast<size_t>(language)], language);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryScreenTextTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Chinese" : "English"; });

}  // namespace
}  // namespace tessaro::test

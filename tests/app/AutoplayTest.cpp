// The bot that plays like a person: how well it plays, and whether its counts tell the truth.
#include "app/Autoplay.h"
#include "app/HeadlessLoop.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/ConstantVariable.h"
#include "game/data/SceneData.h"
#include "game/flow/GameController.h"
#include "game/scenes/Scenes.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/AdManager.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// What the game itself saw, heard through its own play events, scene load after scene load.
struct GameCounts {
  uint64_t newBlock = 0;
  uint64_t sameBlock = 0;
  uint64_t falls = 0;
};

class AutoplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConstantVariable::ResetFlags();
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineConfig{.dataDir = dir_->path(), .seed = 5, .logToStderr = false});
    RegisterScenes(*engine_);
    // These measure the game's bot from its first run; the tutorial's part has its own tests.
    ConstantVariable::set_tutorialComplete(1);
    engine_->LoadScene(kBootScene);
  }
  void TearDown() override {
    ConstantVariable::Unbind(*engine_);
    engine_.reset();
  }

  // Plays `frames` frames with the bot, listening to every game scene it plays in.
  void Play(float skill, int frames, GameDifficulty difficulty = GameDifficulty::MEDIUM) {
    bot_ = app::StartAutoplay(*engine_, skill, 5, difficulty);
    engine::Ref<GameController> heard;
    // The loop of the headless command, so both play the same game.
    app::RunHeadlessLoop(*engine_, static_cast<uint64_t>(frames), [&](engine::Engine& e) {
      GameController* hub = e.FindObjectOfType<GameController>();
      if (!hub || heard == hub) return true;
      heard = hub;
      PlayEvents& events = hub->playEvents;
      events.landedOnNewBlock.Connect([this](int, bool) { ++game_.newBlock; });
      events.landedOnSameBlock.Connect([this] { ++game_.sameBlock; });
      events.fell.Connect([this] { ++game_.falls; });
      return true;
    });
  }

  // The balance the bot's counts explain: coins banked from runs, the day's rewards, less the
  // potions bought and the revives paid in coins.
  int64_t Balance(const app::AutoplayStats& s) const {
    const GameSceneData data = LoadGameSceneData(DataDir());
    GameController* hub = engine_->FindObjectOfType<GameController>();
    EXPECT_TRUE(s.revivesByCoins == 0 || hub) << "the revive price needs the scene";
    const int64_t revivePrice = hub ? hub->GetNeedCoin() : 0;
    return s.coinsBanked +
           static_cast<int64_t>(s.rewardsCollected) * data.dailyReward.RewardAmount -
           static_cast<int64_t>(s.potionsBought) * data.potionStore.CoinsNeed -
           static_cast<int64_t>(s.revivesByCoins) * revivePrice;
  }

  std::unique_ptr<TempDir> dir_ = std::make_unique<TempDir>();
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<app::Autoplay> bot_;
  GameCounts game_;
};

TEST_F(AutoplayTest, ASkilledBotLandsOnNewBlocksInBothDirections) {
  // The first launch's difficulty, the daily reward and a visit to the store come first.
  Play(1.0f, 4600);
  const app::AutoplayStats& s = bot_->stats();
  // An exact aim reaches the next block every time, forward and to the left alike.
  EXPECT_GE(s.landingsOnNewBlock, 25u);
  EXPECT_EQ(s.misses, 0u);
  EXPECT_GE(s.bestScore, 25);
}

TEST_F(AutoplayTest, TheBotsCountsAgreeWithTheGamesOwn) {
  Play(0.45f, 6000);
  const app::AutoplayStats& s = bot_->stats();
  ASSERT_GT(game_.falls, 0u);  // a clumsy bot meets every kind of landing
  ASSERT_GT(game_.sameBlock + game_.newBlock, 0u);
  EXPECT_EQ(s.landingsOnNewBlock, game_.newBlock);
  EXPECT_EQ(s.landingsOnSameBlock, game_.sameBlock);
  EXPECT_EQ(s.misses, game_.falls);
  const uint64_t ended = s.landingsOnNewBlock + s.landingsOnSameBlock + s.misses;
  EXPECT_GE(s.jumps, ended);
  EXPECT_LE(s.jumps, ended + 1);  // one may still be in the air
  EXPECT_EQ(Balance(s), ConstantVariable::TotalCoins());
  EXPECT_GE(s.bestScore, ConstantVariable::GetInt(keys::HighScore));
}

TEST_F(AutoplayTest, TheBotClosesEveryBreakAndItsFiguresRepeatWithTheSeed) {
  // Without the gates every run's end and every continue asks for a break.
  const auto playUngated = [&] {
    AdManager::Instance->AdsTime = 0.0f;
    AdManager::Instance->MaxFirstAdsTime = 0.0f;
    bot_ = app::StartAutoplay(*engine_, 0.45f, 5);
    uint64_t cardsSeen = 0;
    uint64_t card = 0;  // the opening of the card last seen
    app::RunHeadlessLoop(*engine_, 8000, [&](engine::Engine& e) {
      BreakCard* now = ShownBreakCard(e);
      if (now && card != now->openings()) ++cardsSeen;
      if (now) card = now->openings();
      return true;
    });
    return std::pair(bot_->stats(), cardsSeen);
  };
  const auto [first, cards] = playUngated();
  ASSERT_GT(cards, 1u);
  EXPECT_EQ(first.videosShown + first.interstitialsShown, cards);
  EXPECT_EQ(first.breaksOpened, cards) << "the bot counts the cards it saw";
  // Each card is closed as soon as it lets the bot, so at most the last is still up.
  EXPECT_GE(first.breaksClosed + 1, cards);
  EXPECT_LE(first.breaksClosed, cards);
  EXPECT_GE(first.adsRequested, cards);

  TearDown();
  dir_ = std::make_unique<TempDir>();
  SetUp();
  const auto [again, cardsAgain] = playUngated();
  EXPECT_EQ(cardsAgain, cards);
  EXPECT_EQ(again.adsRequested, first.adsRequested);
  EXPECT_EQ(again.videosShown, first.videosShown);
  EXPECT_EQ(again.interstitialsShown, first.interstitialsShown);
  EXPECT_EQ(again.breaksSkippedByGates, first.breaksSkippedByGates);
  EXPECT_EQ(again.scoresReported, first.scoresReported);
}

TEST_F(AutoplayTest, OnTheFirstLaunchTheBotChoosesItsDifficultyCollectsTheRewardAndBuysAPotion) {
  Play(1.0f, 1500, GameDifficulty::HARD);
  const app::AutoplayStats& s = bot_->stats();
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::HARD);
  EXPECT_EQ(ConstantVariable::GetInt(keys::FirstTime), 1);
  EXPECT_EQ(s.rewardsCollected, 1u) << "a fresh installation is given the day's reward";
  // The reward pays for one potion, which the bot buys before its first run.
  EXPECT_EQ(s.potionsBought, 1u);
  EXPECT_EQ(ConstantVariable::revivePotion() + static_cast<int>(s.revivesByPotion), 1);
  EXPECT_EQ(s.runsStarted, 1u);
}

// Runs `command`, keeping what it prints; true when it exits with status 0.
bool RunCommand(const std::string& command, std::string& out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  return pclose(pipe) == 0;
}

// The summary the command prints, line by line: name → number.
std::map<std::string, long long> Summary(const std::string& out) {
  std::map<std::string, long long> values;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    const size_t space = line.find_last_of(' ');
    if (space != std::string::npos && line.find("frame time") == std::string::npos) {
      values[line.substr(0, space)] = std::atoll(line.c_str() + space + 1);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return values;
}

TEST_F(AutoplayTest, ThePrintedSummaryAgreesWithTheGamesOwnCounts) {
  // The command with the same seed plays the same game as the one played here. A clumsy bot
  // gives three different landing counts; a skilled one banks coins and diamonds.
  for (const char* skill : {"1", "0"}) {
    SCOPED_TRACE(std::string("skill ") + skill);
    TearDown();
    game_ = {};
    dir_ = std::make_unique<TempDir>();
    SetUp();
    Play(std::stof(skill), 4000);
    TempDir data;
    {
      // A launch after the tutorial, like the one played here.
      engine::Log log;
      engine::PreferenceStore(data.path() / "preferences.db", log).SetInt("tutorialComplete", 1);
    }
    const std::string command = std::string(TESSARO_BINARY) +
                                " --headless --autoplay --frames 4000 --seed 5 --autoplay-skill " +
                                skill + " --data-dir " + data.path().string() + " 2>/dev/null";
    std::string out;
    ASSERT_TRUE(RunCommand(command, out)) << out;

    auto s = Summary(out);
    const app::AutoplayStats& bot = bot_->stats();
    EXPECT_EQ(s["jumps"], static_cast<long long>(bot.jumps)) << out;
    EXPECT_EQ(s["landings on a new block"], static_cast<long long>(game_.newBlock)) << out;
    EXPECT_EQ(s["landings on the same block"], static_cast<long long>(game_.sameBlock)) << out;
    EXPECT_EQ(s["misses"], static_cast<long long>(game_.falls)) << out;
    EXPECT_EQ(s["best score"], bot.bestScore) << out;
    EXPECT_EQ(s["diamonds banked"], bot.diamondsBanked) << out;
    engine::Log log;
    engine::PreferenceStore store(data.path() / "preferences.db", log);
    EXPECT_EQ(s["coins banked"], bot.coinsBanked) << out;
    EXPECT_EQ(s["rewards collected"], static_cast<long long>(bot.rewardsCollected)) << out;
    EXPECT_EQ(s["potions bought"], static_cast<long long>(bot.potionsBought)) << out;
    EXPECT_EQ(Balance(bot), store.GetInt("TotalCoins")) << out;
    EXPECT_EQ(store.GetInt("TotalCoins"), ConstantVariable::TotalCoins()) << out;
  }
}

// With adverts that fail half their shows, the figures tell the breaks a player saw from the
// shows the services were asked for.
TEST(AutoplayCommandTest, FailedShowsAreCountedApartFromTheBreaksThatOpened) {
  TempDir data;
  // A seed whose few interstitials draw failures as well as shows (each fails at even odds).
  const std::string command = std::string(TESSARO_BINARY) +
                              " --headless --autoplay --ads fail --frames 36000 --seed 2"
                              " --autoplay-skip-tutorial --data-dir " +
                              data.path().string() + " 2>/dev/null";
  std::string out;
  ASSERT_TRUE(RunCommand(command, out)) << out;
  auto s = Summary(out);
  const long long asked = s["videos asked for"] + s["interstitials asked for"];
  ASSERT_GT(asked, 0) << out;
  EXPECT_GT(s["shows that failed"], 0) << out;
  EXPECT_EQ(s["breaks opened"] + s["shows that failed"], asked) << out;
  EXPECT_LE(s["breaks closed"], s["breaks opened"]) << out;
}

}  // namespace
}  // namespace tessaro::test

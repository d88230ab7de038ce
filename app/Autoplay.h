#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include <glm/vec3.hpp>

#include "app/BotWait.h"
#include "app/TutorialAutoplay.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "game/core/GameTypes.h"

namespace engine {
class Engine;
class GameObject;
class ScriptedPointer;
}  // namespace engine

namespace tessaro {
class BlockSpawner;
class DailyRewardHandler;
class GameController;
class LevelProgressManager;
class PlayerController;
class SettingsHandler;
class BreakCard;
}  // namespace tessaro

namespace tessaro::app {

struct AutoplayStats {
  uint64_t jumps = 0;
  uint64_t landingsOnNewBlock = 0;
  uint64_t landingsOnSameBlock = 0;
  uint64_t misses = 0;
  int bestScore = 0;
  int64_t coinsBanked = 0;
  int64_t diamondsBanked = 0;
  uint64_t runsStarted = 0;  // Play on the start screen and Play again after a fall
  uint64_t resumes = 0;      // Continue on a stored run
  uint64_t revivesByCoins = 0;
  uint64_t revivesByPotion = 0;
  uint64_t exits = 0;  // back, then exit, in the middle of a run
  uint64_t rewardsCollected = 0;
  uint64_t potionsBought = 0;
  uint64_t adsRequested = 0;
  uint64_t videosShown = 0;
  uint64_t interstitialsShown = 0;
  uint64_t breaksSkippedByGates = 0;
  uint64_t breaksOpened = 0;  // break cards the bot saw come up
  uint64_t breaksClosed = 0;
  uint64_t scoresReported = 0;
};

// Plays like a person with the pointer: looks at where the character and the next block
// stand, holds for the time the charge needs, releases. On the screens around a run it taps
// what a player would: Play, or Continue when a run is stored; every few runs it leaves in
// the middle (back, then exit) and continues the stored run; after a fall it revives when it
// holds a potion or the coins cover the price, else plays again; the review prompt gets
// "later". On the first launch it picks `difficulty`; it collects the daily reward when it is
// offered, and now and then, with coins to spare, buys a potion on the start screen's store.
// It closes every break as soon as the break lets it, and opens the leaderboard once a launch.
// `skill` 1 aims exactly; lower values misjudge the distance more and more.
class Autoplay {
 public:
  // With `skipTutorial` the bot presses the tutorial's Skip instead of playing it.
  Autoplay(engine::Engine& engine, float skill, uint32_t seed,
           GameDifficulty difficulty = GameDifficulty::MEDIUM, bool skipTutorial = false);
  ~Autoplay();

  // Once per frame: sees what came of the last input, then decides the next.
  void Step();
  const AutoplayStats& stats() const { return stats_; }
  const TutorialStats& tutorialStats() const { return tutorial_.stats(); }

 private:
  // True while a break card or the leaderboard screen is up (and dealt with).
  bool HandleServiceScreens();
  void CountServices();
  void Watch();
  void Decide();
  enum class Phase { Waiting, Holding, Released, InFlight };
  void Observe();
  bool TapIfShown(engine::GameObject* button);
  bool TapScreens();
  bool TapGameOver(engine::GameObject& panel);
  void BeginRun(bool resumed);
  engine::GameObject* MenuOnTop() const;
  bool TapMenus();
  bool TapStore(engine::GameObject& store);
  bool MaybeOpenStore();
  bool NextBlockSettled();
  // The coin balance as the preference store holds it.
  int CoinBalance();

  engine::Engine& engine_;
  float skill_;
  std::mt19937 random_;
  std::unique_ptr<engine::ScriptedPointer> pointer_;
  AutoplayStats stats_;
  TutorialAutoplay tutorial_;

  Phase phase_ = Phase::Waiting;
  bool leaderboardOpened_ = false;
  uint64_t breakSeen_ = 0;  // the openings of the break card seen so far
  double holdUntil_ = 0.0;
  BotWait pause_;     // a short look at the next block before each press
  BotWait cooldown_;  // after a tap, while it takes effect
  BotWait look_;      // a screen is read before it is answered
  engine::Ref<engine::GameObject> blockBeforeJump_;
  engine::Ref<GameController> gc_;
  engine::Ref<PlayerController> player_;
  engine::Ref<LevelProgressManager> progress_;
  engine::Ref<LevelProgressManager> watched_;  // the manager whose counters were last seen
  int lastCoinsBalance_ = 0;
  bool balanceRead_ = false;
  uint64_t balanceChanges_ = 0;  // the store's count of changes when balance_ was read
  int balance_ = 0;
  int lastRunCoins_ = 0;  // the watched run's coins when the balance was last read
  int lastDiamonds_ = 0;
  glm::vec3 lastNextBlockPos_{0.0f};
  glm::vec3 jumpFrom_{0.0f};                   // where the character stood at the last release
  engine::Ref<engine::GameObject> lookingAt_;  // the screen on top, read through look_
  int landingsThisRun_ = 0;
  bool leaveThisRun_ = false;  // this run is one the bot leaves in the middle
  bool leaving_ = false;       // back was pressed to leave: exit on the pause panel
  GameDifficulty difficulty_;
  engine::Ref<SettingsHandler> settings_;
  engine::Ref<DailyRewardHandler> reward_;
  bool rewardInFlight_ = false;   // collected; the coins land when the label arrives
  bool storeConsidered_ = false;  // once per showing of the start screen
  int potionsBeforeBuy_ = -1;     // the count when Buy was tapped on this visit, else -1
};

// Runs the bot from inside the frame loop, so it plays the same in a window, off screen and
// headless. It lives in the scene that survives loads; input it queues applies next frame.
class AutoplayDriver : public engine::Behaviour<AutoplayDriver> {
 public:
  std::shared_ptr<Autoplay> bot;

 protected:
  void Update() override {
    if (bot) bot->Step();
  }
};

// Starts the bot in `engine`; the bot stays reachable through the returned handle.
std::shared_ptr<Autoplay> StartAutoplay(engine::Engine& engine, float skill, uint32_t seed,
                                        GameDifficulty difficulty = GameDifficulty::MEDIUM,
                                        bool skipTutorial = false);

}  // namespace tessaro::app

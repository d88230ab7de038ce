#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/PlayerController.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/GameController.h"
#include "game/flow/PotionStoreHandler.h"
#include "game/flow/SettingsHandler.h"
#include "game/progression/LevelProgressManager.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/AdManager.h"
#include "game/services/LeaderBoardManager.h"

namespace tessaro::app {

namespace {
constexpr double kPauseSeconds = 0.2;    // a short look before each press
constexpr uint64_t kLeaveEveryRuns = 3;  // runs 1, 4, 7 ... are left in the middle, then continued
constexpr int kLeaveAfterLandings = 4;   // by then the run has been stored
constexpr double kLookSeconds = 2.0 / 3.0;  // a screen is read before it is answered
constexpr double kTapSeconds = 0.5;         // a tap takes effect before the next one
constexpr const char* kDifficultyButtons[] = {"EasyButton", "MediumButton", "HardButton"};

engine::GameObject* FindDeep(engine::Transform& root, std::string_view name) {
  engine::Button* button = FindButton(root, name);
  return button ? &button->gameObject() : nullptr;
}

bool Shown(const engine::Ref<engine::GameObject>& object) {
  return object && object->activeInHierarchy();
}
}  // namespace

Autoplay::Autoplay(engine::Engine& engine, float skill, uint32_t seed, GameDifficulty difficulty,
                   bool skipTutorial)
    : engine_(engine),
      skill_(std::clamp(skill, 0.0f, 1.0f)),
      random_(seed),
      pointer_(std::make_unique<engine::ScriptedPointer>(engine)),
      tutorial_(engine, *pointer_, skipTutorial),
      difficulty_(difficulty) {}

Autoplay::~Autoplay() = default;

bool Autoplay::TapIfShown(engine::GameObject* button) {
  if (!button || !button->activeInHierarchy() || cooldown_.Pending(engine_)) return false;
  if (auto* b = button->GetComponent<engine::Button>(); b && !b->IsInteractable()) return false;
  // A button on a screen that is still fading in does not take the tap yet.
  for (engine::Transform* t = &button->transform(); t; t = t->parent()) {
    if (auto* group = t->gameObject().GetComponent<engine::CanvasGroup>()) {
      if (!group->blocksRaycasts || group->alpha < 0.99f) return false;
    }
  }
  pointer_->Tap(*button);
  cooldown_.Begin(engine_, kTapSeconds);
  return true;
}

bool Autoplay::NextBlockSettled() {
  const engine::Transform& chain = player_->blockSpawner->transform();
  if (chain.childCount() == 0) return false;
  const glm::vec3 pos = chain.GetChild(chain.childCount() - 1)->position();
  const bool settled = glm::length(pos - lastNextBlockPos_) < 1e-4f;
  lastNextBlockPos_ = pos;
  return settled;
}

bool Autoplay::HandleServiceScreens() {
  if (auto* card = ShownBreakCard(engine_)) {
    if (breakSeen_ != card->openings()) ++stats_.breaksOpened;
    breakSeen_ = card->openings();
    // A person closes the break as soon as it lets them.
    if (card->closable() && TapIfShown(card->closeButton.get())) ++stats_.breaksClosed;
    return true;
  }
  if (auto* board = ShownLeaderboardScreen(engine_)) {
    TapIfShown(board->closeButton.get());
    return true;
  }
  return false;
}

void Autoplay::CountServices() {
  if (const AdManager* ads = AdManager::Instance.get()) {
    const AdManager::Stats& a = ads->stats();
    stats_.adsRequested = a.requested;
    stats_.videosShown = a.videosShown;
    stats_.interstitialsShown = a.interstitialsShown;
    stats_.breaksSkippedByGates = a.skippedByGates;
  }
  if (const LeaderBoardManager* board = LeaderBoardManager::Instance.get()) {
    stats_.scoresReported = board->reportsSent();
  }
}

void Autoplay::Step() {
  CountServices();
  if (HandleServiceScreens()) return;
  if (tutorial_.Step()) return;
  // The scene's components change with every reload: look them up again when they are gone.
  if (!gc_) {
    gc_ = engine_.FindObjectOfType<GameController>();
    // A new load of the scene: whatever the last one was doing is over.
    phase_ = Phase::Waiting;
    pause_.Reset();
    leaving_ = false;
    settings_ = engine_.FindObjectOfType<SettingsHandler>();
    reward_ = engine_.FindObjectOfType<DailyRewardHandler>();
    storeConsidered_ = false;
    potionsBeforeBuy_ = -1;
    rewardInFlight_ = false;  // a label in flight is lost with its scene
  }
  if (!player_) player_ = engine_.FindObjectOfType<PlayerController>();
  if (!progress_) progress_ = engine_.FindObjectOfType<LevelProgressManager>();
  if (!gc_ || !player_ || !progress_) return;
  Watch();
  Decide();
}

void Autoplay::Decide() {
  GameController* gc = gc_.get();
  PlayerController* player = player_.get();
  LevelProgressManager* progress = progress_.get();

  if (TapScreens()) return;
  if (progress->continueScreenUp() && TapIfShown(progress->ContinueBtn.get())) return;
  if (leaveThisRun_ && landingsThisRun_ >= kLeaveAfterLandings && phase_ == Phase::Waiting &&
      player->canJump && TapIfShown(gc->backBtn.get())) {
    leaving_ = true;
    leaveThisRun_ = false;
    return;
  }

  switch (phase_) {
    case Phase::Waiting: {
      if (!player->canJump) {
        pause_.Reset();
        return;
      }
      if (!NextBlockSettled()) {
        engine_.KeepMoving();  // settled or not, the next frame tells
        return;
      }
      if (!pause_.begun()) pause_.Begin(engine_, kPauseSeconds);
      if (pause_.Pending(engine_)) return;
      BlockSpawner& spawner = *player->blockSpawner;
      const engine::Transform& chain = spawner.transform();
      const glm::vec3 next = chain.GetChild(chain.childCount() - 1)->position();
      const glm::vec3 me = player->transform().position();
      const float distance = spawner.blockDir == BlockDir::Forward ? next.z - me.z : me.x - next.x;
      std::uniform_real_distribution<float> misjudge(-1.0f, 1.0f);
      const float aimed = distance * (1.0f + misjudge(random_) * (1.0f - skill_) * 0.9f);
      const auto free = pointer_->FindFreePoint();
      if (!free) return;
      blockBeforeJump_ = spawner.CurrentBlock;
      pointer_->Press(*free);
      // The press takes effect when this frame ends (a frame after a sleep is a long one);
      // from then on the charge grows a step at a time.
      const engine::Time& time = engine_.time();
      holdUntil_ = time.time + time.deltaTime - engine::FramePacer::kStep +
                   std::max(aimed, 0.0f) / player->increaseDevider;
      phase_ = Phase::Holding;
      return;
    }
    case Phase::Holding:
      // The charge grows in every frame the pointer is held, the first one included.
      if (engine_.time().time + engine_.time().deltaTime * 0.5 >= holdUntil_) {
        pointer_->Release();
        ++stats_.jumps;
        jumpFrom_ = player->transform().position();
        phase_ = Phase::Released;
      }
      return;
    case Phase::Released:
    case Phase::InFlight:
      return;
  }
}

void Autoplay::BeginRun(bool resumed) {
  landingsThisRun_ = 0;
  if (resumed) {
    ++stats_.resumes;
    return;
  }
  ++stats_.runsStarted;
  leaveThisRun_ = (stats_.runsStarted - 1) % kLeaveEveryRuns == 0;
}

// The screens over the play, topmost first; true when one of them took this frame's turn.
bool Autoplay::TapScreens() {
  if (TapMenus()) return true;
  GameController& gc = *gc_;
  engine::GameObject* top = nullptr;
  for (const auto* screen :
       {&gc.ReviewScreen, &gc.StartScreen, &gc.PausePanel, &gc.GameOverPanel}) {
    if (Shown(*screen)) {
      top = screen->get();
      break;
    }
  }
  if (top != lookingAt_.get()) {
    lookingAt_ = top;
    look_.Begin(engine_, kLookSeconds);
  }
  if (!top) return false;
  if (look_.Pending(engine_)) return true;
  if (Shown(gc.ReviewScreen)) {
    TapIfShown(FindDeep(gc.ReviewScreen->transform(), "LaterButton"));
    return true;
  }
  if (Shown(gc.StartScreen)) {
    // Once a launch, a look at the leaderboard: signing in on the way, the first time.
    if (!leaderboardOpened_ &&
        TapIfShown(FindDeep(gc.StartScreen->transform(), "LeaderBoardButton"))) {
      leaderboardOpened_ = true;
      return true;
    }
    if (MaybeOpenStore()) return true;
    engine::GameObject* resume = gc.continueBtn ? &gc.continueBtn->gameObject() : nullptr;
    if (resume && resume->activeInHierarchy()) {
      if (TapIfShown(resume)) BeginRun(true);
    } else if (TapIfShown(FindDeep(gc.StartScreen->transform(), "PlayButton"))) {
      BeginRun(false);
    }
    return true;
  }
  if (Shown(gc.PausePanel)) {
    const char* choice = leaving_ ? "ExitButton" : "ContinueButton";
    if (TapIfShown(FindDeep(gc.PausePanel->transform(), choice)) && leaving_) ++stats_.exits;
    return true;
  }
  if (Shown(gc.GameOverPanel)) return TapGameOver(*gc.GameOverPanel);
  return false;
}

bool Autoplay::TapGameOver(engine::GameObject& panel) {
  const bool potion = ConstantVariable::revivePotion() > 0;
  const bool coins = CoinBalance() >= gc_->GetNeedCoin();
  if (potion || coins) {
    if (TapIfShown(FindDeep(panel.transform(), "ReviveButton"))) {
      ++(potion ? stats_.revivesByPotion : stats_.revivesByCoins);
    }
  } else if (TapIfShown(FindDeep(panel.transform(), "RestartButton"))) {
    BeginRun(false);
  }
  return true;
}

// The menus over the start screen, topmost first as they are drawn.
engine::GameObject* Autoplay::MenuOnTop() const {
  if (SettingsHandler* settings = settings_.get()) {
    if (Shown(settings->DifficultyScreen)) return settings->DifficultyScreen.get();
    if (Shown(settings->SettingsScreen)) return settings->SettingsScreen.get();
  }
  if (Shown(gc_->PotionStoreScreen)) return gc_->PotionStoreScreen.get();
  if (DailyRewardHandler* reward = reward_.get(); reward && Shown(reward->DailyRewardScreen)) {
    return reward->DailyRewardScreen.get();
  }
  return nullptr;
}

// True when a menu is on top; it is read first, like every screen, then answered.
bool Autoplay::TapMenus() {
  engine::GameObject* top = MenuOnTop();
  if (!top) return false;
  if (top != lookingAt_.get()) {
    lookingAt_ = *top;
    look_.Begin(engine_, kLookSeconds);
  }
  if (look_.Pending(engine_)) return true;
  SettingsHandler* settings = settings_.get();
  if (settings && top == settings->DifficultyScreen.get()) {
    const int chosen = std::clamp(static_cast<int>(difficulty_), 1, 3);
    TapIfShown(FindDeep(top->transform(), kDifficultyButtons[chosen - 1]));
  } else if (top == gc_->PotionStoreScreen.get()) {
    TapStore(*top);
  } else if (settings && top == settings->SettingsScreen.get()) {
    TapIfShown(FindDeep(top->transform(), "Close"));
  } else if (TapIfShown(FindDeep(top->transform(), "CollectButton"))) {
    ++stats_.rewardsCollected;
    rewardInFlight_ = true;
  }
  return true;
}

// One purchase a visit, then out again.
bool Autoplay::TapStore(engine::GameObject& store) {
  if (potionsBeforeBuy_ < 0) {
    const int before = ConstantVariable::revivePotion();
    if (TapIfShown(FindDeep(store.transform(), "BuyButton"))) potionsBeforeBuy_ = before;
    return true;
  }
  if (TapIfShown(FindDeep(store.transform(), "Close"))) {
    if (ConstantVariable::revivePotion() > potionsBeforeBuy_) ++stats_.potionsBought;
    potionsBeforeBuy_ = -1;
  }
  return true;
}

// On the start screen, holding no potion and with the coins for one, the bot goes to the
// store before it plays: a potion in hand is worth more to it than loose coins.
bool Autoplay::MaybeOpenStore() {
  if (storeConsidered_ || !cooldown_.Over(engine_)) return false;
  storeConsidered_ = true;
  engine::GameObject* screen = gc_->PotionStoreScreen.get();
  const auto* store = screen ? screen->GetComponent<PotionStoreHandler>() : nullptr;
  if (!store || ConstantVariable::revivePotion() > 0 || CoinBalance() < store->CoinsNeed) {
    return false;
  }
  return TapIfShown(FindDeep(gc_->StartScreen->transform(), "PotionStoreButton"));
}

void Autoplay::Watch() {
  Observe();
  PlayerController* player = player_.get();
  // The release takes effect in a later frame: the jump is under way once the character
  // leaves its spot. A screen that opened first (a pickup's late credit) took the release.
  if (phase_ == Phase::Released) {
    const glm::vec3 moved = player->transform().position() - jumpFrom_;
    if (!player->canJump && std::abs(moved.x) + std::abs(moved.z) > 1e-4f) {
      phase_ = Phase::InFlight;
    } else if (progress_->continueScreenUp()) {
      --stats_.jumps;
      phase_ = Phase::Waiting;
    }
  }
  if (phase_ != Phase::InFlight) return;
  if (player->fallen()) {
    ++stats_.misses;
    phase_ = Phase::Waiting;
  } else if (player->canJump) {
    if (player->blockSpawner->CurrentBlock == blockBeforeJump_) {
      ++stats_.landingsOnSameBlock;
    } else {
      ++stats_.landingsOnNewBlock;
      ++landingsThisRun_;
    }
    pause_.Reset();
    phase_ = Phase::Waiting;
  } else if (progress_->continueScreenUp() &&
             !(player->blockSpawner->CurrentBlock == blockBeforeJump_)) {
    // A screen opened by this landing; one opened by a pickup's late credit comes mid-jump.
    ++stats_.landingsOnNewBlock;
    ++landingsThisRun_;
    phase_ = Phase::Waiting;
  }
}

int Autoplay::CoinBalance() {
  // The store is a database: it is asked again only once something was written to it.
  const uint64_t changes = engine_.prefs().changes();
  if (!balanceRead_ || changes != balanceChanges_) {
    balance_ = ConstantVariable::TotalCoins();
    balanceChanges_ = changes;
    balanceRead_ = true;
  }
  return balance_;
}

void Autoplay::Observe() {
  LevelProgressManager* progress = progress_.get();
  // The balance lives in the preference store: it is read again only when the run's coins
  // change (banking empties them in the same moment it raises the balance), and while the bot
  // itself moves it (a revive paid in coins, the day's reward landing, a potion bought), not
  // every frame of play.
  const bool fresh = watched_ != progress_;
  // A tap takes effect in a later frame, so the balance is watched for a while after each.
  const bool ownDoing = rewardInFlight_ || !cooldown_.Over(engine_) || MenuOnTop();
  if (fresh || ownDoing || progress->Coins() != lastRunCoins_) {
    const int balance = CoinBalance();
    int rise = fresh ? 0 : balance - lastCoinsBalance_;
    // The day's reward is a gift, not coins banked from a run.
    if (rewardInFlight_ && rise > 0 && reward_) {
      rise -= reward_->RewardAmount;
      rewardInFlight_ = false;
    }
    if (rise > 0) stats_.coinsBanked += rise;
    lastCoinsBalance_ = balance;
    lastRunCoins_ = progress->Coins();
  }
  if (fresh) {
    watched_ = progress_;
    lastDiamonds_ = progress->Diamonds();
  }
  // Diamonds leave the run counter only when they are turned into points.
  if (progress->Diamonds() < lastDiamonds_) stats_.diamondsBanked += lastDiamonds_;
  lastDiamonds_ = progress->Diamonds();
  stats_.bestScore = std::max(stats_.bestScore, progress->Score());
}

std::shared_ptr<Autoplay> StartAutoplay(engine::Engine& engine, float skill, uint32_t seed,
                                        GameDifficulty difficulty, bool skipTutorial) {
  auto bot = std::make_shared<Autoplay>(engine, skill, seed, difficulty, skipTutorial);
  engine.persistentScene().CreateObject("Autoplay").AddComponent<AutoplayDriver>().bot = bot;
  return bot;
}

}  // namespace tessaro::app

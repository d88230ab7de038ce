#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelProgressManager.h"
#include "game/scenes/ServiceScreens.h"
#include "game/services/AdManager.h"
#include "game/services/LeaderBoardManager.h"

namespace tessaro::app {

namespace {
constexpr int kPauseFrames = 12;  // a short look before each press
}

Autoplay::Autoplay(engine::Engine& engine, float skill, uint32_t seed)
    : engine_(engine),
      skill_(std::clamp(skill, 0.0f, 1.0f)),
      random_(seed),
      pointer_(std::make_unique<engine::ScriptedPointer>(engine)) {}

Autoplay::~Autoplay() = default;

bool Autoplay::TapIfShown(engine::GameObject* button) {
  if (!button || !button->activeInHierarchy() || tapCooldown_ > 0) return false;
  // A button on a screen that is still fading in does not take the tap yet.
  for (engine::Transform* t = &button->transform(); t; t = t->parent()) {
    if (auto* group = t->gameObject().GetComponent<engine::CanvasGroup>()) {
      if (!group->blocksRaycasts || group->alpha < 0.99f) return false;
    }
  }
  pointer_->Tap(*button);
  tapCooldown_ = 30;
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
  if (auto* card = engine_.FindObjectOfType<BreakCard>()) {
    // A person closes the break as soon as it lets them.
    if (card->closable() && TapIfShown(card->closeButton.get())) ++stats_.breaksClosed;
    return true;
  }
  if (auto* board = engine_.FindObjectOfType<LeaderboardScreen>()) {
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
  if (HandleServiceScreens()) {
    if (tapCooldown_ > 0) --tapCooldown_;
    return;
  }
  // The scene's components change with every reload: look them up again when they are gone.
  if (!gc_) gc_ = engine_.FindObjectOfType<GameController>();
  if (!player_) player_ = engine_.FindObjectOfType<PlayerController>();
  if (!progress_) progress_ = engine_.FindObjectOfType<LevelProgressManager>();
  if (!gc_ || !player_ || !progress_) return;
  Watch();
  Decide();
}

void Autoplay::Decide() {
  if (tapCooldown_ > 0) --tapCooldown_;
  GameController* gc = gc_.get();
  PlayerController* player = player_.get();
  LevelProgressManager* progress = progress_.get();

  if (engine::GameObject* panel = gc->GameOverPanel.get(); panel && panel->activeInHierarchy()) {
    if (auto* restart = panel->GetComponentInChildren<engine::Button>()) {
      TapIfShown(&restart->gameObject());
    }
    return;
  }
  if (progress->continueScreenUp() && TapIfShown(progress->ContinueBtn.get())) return;

  switch (phase_) {
    case Phase::Waiting: {
      if (!player->canJump) {
        idleFrames_ = 0;
        return;
      }
      const bool settled = NextBlockSettled();
      if (!settled || ++idleFrames_ < kPauseFrames) return;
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
      holdUntil_ = engine_.time().time + std::max(aimed, 0.0f) / player->increaseDevider;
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
    }
    idleFrames_ = 0;
    phase_ = Phase::Waiting;
  } else if (progress_->continueScreenUp() &&
             !(player->blockSpawner->CurrentBlock == blockBeforeJump_)) {
    // A screen opened by this landing; one opened by a pickup's late credit comes mid-jump.
    ++stats_.landingsOnNewBlock;
    phase_ = Phase::Waiting;
  }
}

void Autoplay::Observe() {
  LevelProgressManager* progress = progress_.get();
  // The balance lives in the preference store: it is read again only when the run's coins
  // change (banking empties them in the same moment it raises the balance), not every frame.
  const bool fresh = watched_ != progress_;
  if (fresh || progress->Coins() != lastRunCoins_) {
    const int balance = ConstantVariable::TotalCoins();
    if (!fresh && balance > lastCoinsBalance_) stats_.coinsBanked += balance - lastCoinsBalance_;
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

std::shared_ptr<Autoplay> StartAutoplay(engine::Engine& engine, float skill, uint32_t seed) {
  auto bot = std::make_shared<Autoplay>(engine, skill, seed);
  engine.persistentScene().CreateObject("Autoplay").AddComponent<AutoplayDriver>().bot = bot;
  return bot;
}

}  // namespace tessaro::app

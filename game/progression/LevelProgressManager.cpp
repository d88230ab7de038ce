// The star goal of the current place on the ladder, its segment and its pickup schedule.
#include "game/progression/LevelProgressManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/ContinueData.h"
#include "game/core/GameHub.h"
#include "game/core/PlayerController.h"
#include "game/core/Saturating.h"
#include "game/core/TextFormat.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/PickupSchedule.h"

namespace tessaro {

void LevelProgressManager::Awake() {
  levelHandler = engine().FindObjectOfType<LevelHandler>();
  RepairPlace();
  MakeScheduleRoom();
  // The star card's row and the one it replaces, which goes at the end of the frame.
  if (StartsCong) StartsCong->transform().ReserveChildren(2 * MostStars(levelHandler->leveldatas));
  // The star card's line: a congratulation, with a level's name in it at a level up.
  if (engine::Text* line = CongratulationText.get()) {
    size_t longest = 0;
    for (const auto* list :
         {&CongratulationsLevelUp, &CongratulationsReachDes, &CongratulationsGotStar}) {
      for (const std::string& text : *list) longest = std::max(longest, text.size());
    }
    line->text.reserve(longest + LongestCatalogueText(levelHandler->leveldatas));
  }
  // Why the star was missed: the difficulty it needs, or the goal itself.
  if (engine::Text* reason = StarReason.get()) {
    reason->text.reserve(
        std::max(NoStarDifficultyText.size() + LongestDifficultyNeeded(),
                 NoStarGoalText.size() + LongestCatalogueText(levelHandler->leveldatas)));
  }
}

void LevelProgressManager::MakeScheduleRoom() {
  int longest = BlocksConstant;
  for (const Leveldata& level : levelHandler->leveldatas) {
    for (const StarAchivement& star : level.Stars) longest = std::max(longest, star.Blocks);
  }
  const auto share = [longest](int devider) {
    return static_cast<size_t>(longest / std::max(devider, 1) + 1);
  };
  // The star card's texts are written at a goal: their room is made with the scene.
  for (const engine::Ref<engine::Text>* label : {&CongratulationText, &LevelName}) {
    if (engine::Text* text = label->get()) text->text.reserve(kCardTextRoom);
  }
  DiamondBlockList.reserve(share(DiamondDevider));
  CoinBlockList.reserve(share(CoinsDevider));
  pickupPool_.Reserve(share(DiamondDevider) + share(CoinsDevider));
}

void LevelProgressManager::RepairPlace() {
  // A stored place outside the catalogue (a shorter catalogue, a damaged store) would leave
  // no goal to load: put it back on the ladder rather than fail during play.
  const auto& levels = levelHandler->leveldatas;
  const int count = static_cast<int>(levels.size());
  const int level = ConstantVariable::CurrentLevel();
  const int star = ConstantVariable::CurrentStar();
  const int fixedLevel = std::clamp(level, 0, count - 1);
  const int stars = static_cast<int>(levels[static_cast<size_t>(fixedLevel)].Stars.size());
  const int lastStar = fixedLevel == count - 1 ? stars : stars - 1;
  const int fixedStar = level > fixedLevel ? lastStar : std::clamp(star, 0, lastStar);
  if (fixedLevel == level && fixedStar == star) return;
  engine().log().Print("stored level ", level, " star ", star,
                       " lies outside the catalogue; using level ", fixedLevel, " star ",
                       fixedStar);
  ConstantVariable::Commit(engine::PreferenceBatch()
                               .SetInt(keys::Level.name, fixedLevel)
                               .SetInt(keys::Star.name, fixedStar));
}

const std::string& LevelProgressManager::Localised(const std::vector<std::string>& list) const {
  static const std::string kNone;
  if (list.empty()) return kNone;
  const size_t index = static_cast<size_t>(ConstantVariable::getLanguage);
  return index < list.size() ? list[index] : list.front();
}

bool LevelProgressManager::CheckForNewAchivement() const {
  const auto& levels = levelHandler->leveldatas;
  const int count = static_cast<int>(levels.size());
  const int level = ConstantVariable::CurrentLevel();
  if (level < count - 1) return true;
  return ConstantVariable::CurrentStar() < static_cast<int>(levels.back().Stars.size());
}

const StarAchivement* LevelProgressManager::CurrentGoal() const {
  if (!CheckForNewAchivement()) return nullptr;
  const Leveldata& level =
      levelHandler->leveldatas.at(static_cast<size_t>(ConstantVariable::CurrentLevel()));
  return &level.Stars.at(static_cast<size_t>(ConstantVariable::CurrentStar()));
}

const std::string& LevelProgressManager::DifficultyNeededFor(GameDifficulty goal) const {
  static const std::string kNone;
  const auto index = static_cast<size_t>(goal);
  return index < DifficultyNeeded.size() ? DifficultyNeeded[index] : kNone;
}

std::string LevelProgressManager::CurrentGoalText() const {
  std::string text;
  WriteCurrentGoalText(text);
  return text;
}

void LevelProgressManager::WriteCurrentGoalText(std::string& out) const {
  out.clear();
  const StarAchivement* goal = CurrentGoal();
  if (!goal) return;
  out += Localised(goal->DescriptionL);
  // A player on easy would otherwise end every segment without the star and never learn why.
  if (const std::string& need = DifficultyNeededFor(goal->gameDifficulty); !need.empty()) {
    out += '\n';
    AppendFormattedText(out, GoalNeedsText, {need});
  }
}

size_t LevelProgressManager::GoalTextRoom(const std::vector<Leveldata>& levels) const {
  return LongestCatalogueText(levels) + 1 + GoalNeedsText.size() + LongestDifficultyNeeded();
}

size_t LevelProgressManager::LongestDifficultyNeeded() const {
  size_t longest = 0;
  for (const std::string& text : DifficultyNeeded) longest = std::max(longest, text.size());
  return longest;
}

void LevelProgressManager::SetNewAchivements() {
  const int level = ConstantVariable::CurrentLevel();
  const Leveldata& data = levelHandler->leveldatas.at(static_cast<size_t>(level));
  if (CheckForNewAchivement()) {
    const StarAchivement& goal =
        data.Stars.at(static_cast<size_t>(ConstantVariable::CurrentStar()));
    ConstDiamond = goal.Diamonds;
    ConstCoins = goal.Coins;
    ConstScore = goal.score;
    checkBlocks = goal.CheckBlocks;
    gameDifficulty = goal.gameDifficulty;
    SetBlocksOnly();
  } else {
    ConstBlock = BlocksConstant;
    if (blocksCounter() == 0) set_blocksCounter(BlocksConstant);
  }
  if (LevelNameProgress) LevelNameProgress->text = Localised(data.LevelName);
  setStar();
  SetDiamondAndBlockList();
}

void LevelProgressManager::SetBlocksOnly() {
  if (CheckForNewAchivement()) {
    const Leveldata& data =
        levelHandler->leveldatas.at(static_cast<size_t>(ConstantVariable::CurrentLevel()));
    ConstBlock = data.Stars.at(static_cast<size_t>(ConstantVariable::CurrentStar())).Blocks;
  } else {
    ConstBlock = BlocksConstant;
  }
  if (blocksCounter() == 0) set_blocksCounter(ConstBlock);
}

void LevelProgressManager::SetDiamondAndBlockList() {
  DiamondBlockList.clear();
  CoinBlockList.clear();
  const int diamonds = ConstBlock / DiamondDevider;
  const int coins = ConstBlock / CoinsDevider;
  CounterValuePool& pool = pickupPool_;
  pool.Reset(ConstBlock);
  auto draw = [&](int count, std::vector<int>& into) {
    for (int i = 0; i < count && pool.size() > 0; ++i) {
      into.push_back(pool.TakeAt(engine().random().Range(0, pool.size())));
    }
  };
  draw(diamonds, DiamondBlockList);
  draw(coins, CoinBlockList);
}

bool LevelProgressManager::RunHasFallen() const {
  const PlayerController* player =
      gameController ? gameController->playerController.get() : nullptr;
  return player && player->fallen();
}

void LevelProgressManager::CheckAchivement(int _score) {
  // While a continue screen is up, or after a fall, a late pickup or label must not open
  // another screen: one goal gives one star.
  if (continueScreenUp_ || RunHasFallen()) return;
  if (CheckForNewAchivement()) {
    const int d = Diamonds();
    const int c = Coins();
    const int b = blocksCounter();
    const int bonusScore = SaturatingAdd(_score, SaturatingMul(DiamondScore, d));
    const bool common =
        static_cast<int>(ConstantVariable::gameDifficulty()) >= static_cast<int>(gameDifficulty) &&
        d >= ConstDiamond && c >= ConstCoins;
    const bool met = checkBlocks
                         ? b == 0 && common && bonusScore >= ConstScore
                         : common && (_score >= ConstScore || (b == 0 && bonusScore >= ConstScore));
    if (met) {
      ContinueScreenWithStar();
      return;
    }
  }
  if (blocksCounter() == 0) ContinueScreenWithoutStar();
}

void LevelProgressManager::ListenTo(PlayEvents& events) {
  const engine::Ref<LevelProgressManager> self(this);
  events.characterStarted.Connect([self] {
    if (self) self->set_Score(0);
  });
  events.landedOnNewBlock.Connect([self](int points, bool pickupInFlight) {
    if (self) self->OnLandedOnNewBlock(points, pickupInFlight);
  });
  events.scoreArrived.Connect([self](int points) {
    if (!self) return;
    self->set_Score(SaturatingAdd(points, self->Score()));
    // Points that arrive after a fall still count toward the best score.
    if (self->RunHasFallen()) self->SetHighScore();
  });
  events.pickedUp.Connect([self](PickupKind kind, int amount, int pendingPoints) {
    if (self) self->OnPickedUp(kind, amount, pendingPoints);
  });
  events.gameOver.Connect([self] {
    if (self) self->OnGameOver();
  });
  events.scoreTarget = [self] {
    return self && self->ScoreText ? self->ScoreText->transform().position() : glm::vec3(0.0f);
  };
  events.pickupSchedule = [self] {
    if (!self) return PickupSchedule{};
    return PickupSchedule{self->blocksCounter(), &self->DiamondBlockList, &self->CoinBlockList};
  };
  events.recordRun = [self](ContinueData& run) {
    if (self) self->RecordRun(run);
  };
}

void LevelProgressManager::OnLandedOnNewBlock(int points, bool pickupInFlight) {
  set_blocksCounter(blocksCounter() - 1);
  const int s = Score();
  if (pickupInFlight) {
    // The segment's last landing waits for the pickup: its goal test opens the screen.
    if (blocksCounter() == 0) {
      if (PlayerController* player = gameController->playerController.get()) {
        player->canJump = false;
      }
    }
    return;
  }
  CheckAchivement(SaturatingAdd(s, points));
}

void LevelProgressManager::OnPickedUp(PickupKind kind, int amount, int pendingPoints) {
  if (kind == PickupKind::Diamond) {
    set_Diamonds(SaturatingAdd(amount, Diamonds()));
  } else {
    set_Coins(SaturatingAdd(amount, Coins()));
  }
  CheckAchivement(SaturatingAdd(Score(), pendingPoints));
}

void LevelProgressManager::OnGameOver() {
  // A run that ends in a fall still sets the best score; its unbanked coins are lost with it.
  // The saved run goes in the same commit: cleared before the best was stored, a kill
  // between would lose the run's best score for good.
  SetHighScore(engine::PreferenceBatch().SetString(keys::ContinueData.name, ""));
}

void LevelProgressManager::RecordRun(ContinueData& run) const {
  run.score = Score();
  run.diamond = Diamonds();
  run.coins = Coins();
  run.blocksCounter = blocksCounter();
  run.DiamondBlockList = DiamondBlockList;
  run.CoinBlockList = CoinBlockList;
}

}  // namespace tessaro

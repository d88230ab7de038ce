// The resume of a saved run from the start screen.
#include <algorithm>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"

#include "game/core/Block.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/ContinueData.h"
#include "game/core/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/flow/SnapshotCheck.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro {

namespace {

void TemplateIds(const BlockSpawner& spawner, std::vector<int>& ids) {
  ids.clear();
  for (const auto& t : spawner.blockTemplates) {
    if (const Block* block = t ? t->GetComponent<Block>() : nullptr) ids.push_back(block->id);
  }
}

// The counters and pickup schedules of `from`, written into the room of `into`.
void KeepCounters(const ContinueData& from, ContinueData& into) {
  into.blockDir = from.blockDir;
  into.score = from.score;
  into.diamond = from.diamond;
  into.coins = from.coins;
  into.blocksCounter = from.blocksCounter;
  into.DiamondBlockList.assign(from.DiamondBlockList.begin(), from.DiamondBlockList.end());
  into.CoinBlockList.assign(from.CoinBlockList.begin(), from.CoinBlockList.end());
}

engine::GameObject* TemplateWithId(const BlockSpawner& spawner, int id) {
  for (const auto& t : spawner.blockTemplates) {
    const Block* block = t ? t->GetComponent<Block>() : nullptr;
    if (block && block->id == id) return t.get();
  }
  return nullptr;
}

// What a run of this game's data can reach.
RunLimits LimitsOf(const LevelProgressManager& progress, const PlayerController& player) {
  RunLimits limits;
  int segment = progress.BlocksConstant;
  if (const LevelHandler* levels = progress.levelHandler.get()) {
    for (const auto& level : levels->leveldatas) {
      for (const auto& star : level.Stars) segment = std::max(segment, star.Blocks);
    }
  }
  limits.segment = std::max(segment, 0);
  const auto most = [](std::initializer_list<int> values) { return std::max(std::max(values), 0); };
  const long long coin = most({player.EasyCoins, player.MidiumCoins, player.HardCoins});
  const long long diamond = most({player.EasyDiamond, player.MidiumDiamond, player.HardDiamond});
  limits.coins = static_cast<int>(std::min<long long>(coin * limits.segment, INT32_MAX));
  limits.diamonds = static_cast<int>(std::min<long long>(diamond * limits.segment, INT32_MAX));
  return limits;
}

// As much as the saved run's own text and schedules hold where the snapshot is written.
constexpr size_t kTemplateRoom = 16;  // a course seldom has more block templates
constexpr size_t kPickupListRoom = 64;

}  // namespace

GameController::ResumeRoom::ResumeRoom() : reader(BlockSpawner::kBlocksKept + 1) {
  text.reserve(kRunTextRoom);
  templateIds.reserve(kTemplateRoom);
  resumed.DiamondBlockList.reserve(kPickupListRoom);
  resumed.CoinBlockList.reserve(kPickupListRoom);
}

void GameController::ClickToPreviousGame() {
  ConstantVariable::ReadContinueData(resume_.text);
  const std::string& text = resume_.text;
  engine().log().Print("clickToContinue ------->", text);
  BlockSpawner& spawner = *playerController->blockSpawner;
  TemplateIds(spawner, resume_.templateIds);
  const RunLimits limits = LimitsOf(*levelProgressManager, *playerController);
  // Everything is read and checked before the course on screen is touched. A snapshot the
  // reader in place does not vouch for is read again through JSON, which refuses it with its
  // reason or, for an unusual but sound text, resumes it all the same.
  std::optional<SnapshotCheck> check;
  const ResumableRun* read = resume_.reader.Read(text, resume_.templateIds, limits);
  if (!read) {
    check = CheckSnapshot(text, resume_.templateIds, limits);
    if (!check->run) {
      RefuseSnapshot(check->problem);
      return;
    }
    read = &*check->run;
  }
  const ResumableRun& run = *read;
  // A second tap while the chain is rebuilt would rebuild it again.
  if (continueBtn) continueBtn->interactable = false;

  engine::Transform& chain = spawner.transform();
  for (size_t i = 0; i < chain.childCount(); ++i) engine().Destroy(chain.GetChild(i)->gameObject());
  spawner.blockDir = run.record.blockDir == 0 ? BlockDir::Forward : BlockDir::Left;
  // A chain saved longer than the course keeps (by an older version of the game) comes back
  // as its newest blocks only.
  const size_t first = run.blocks.size() > BlockSpawner::kBlocksKept
                           ? run.blocks.size() - BlockSpawner::kBlocksKept
                           : 0;
  for (size_t i = first; i < run.blocks.size(); ++i) {
    const BlockData& data = run.blocks[i];
    engine::GameObject& block =
        engine().Instantiate(*TemplateWithId(spawner, data.id), &spawner.transform());
    if (!data.DorC.empty()) spawner.GenerateDiamond(block.transform(), data.DorC);
    block.transform().set_position(run.positions[i]);
  }
  KeepCounters(run.record, resume_.resumed);
  StartCoroutine(waitForContinue());
}

void GameController::RefuseSnapshot(const std::string& why) {
  engine().log().Print("saved run not resumed: ", why, "; a new run starts");
  ConstantVariable::set_ContinueData("");
  SetContinueBtn();
  ClickToStart();
}

engine::Routine GameController::waitForContinue() {
  const ContinueData& continueData = resume_.resumed;
  co_await engine::WaitForEndOfFrame{};
  BlockSpawner& spawner = *playerController->blockSpawner;
  engine::Transform& chain = spawner.transform();
  engine::GameObject& current = chain.GetChild(chain.childCount() - 2)->gameObject();
  spawner.CurrentBlock = current;
  // The squash springs back to this block's own size, not to that of the block the scene
  // was set up with: a rebuilt block must not change size at its first jump.
  spawner.CurrentBlockScale = current.transform().localScale();
  engine().log().Write(current.name());
  SetPlayerPosition();
  BeginRun();
  LevelProgressManager& progress = *levelProgressManager;
  progress.set_Score(continueData.score);
  progress.set_Diamonds(continueData.diamond);
  progress.set_Coins(continueData.coins);
  progress.DiamondBlockList = continueData.DiamondBlockList;
  progress.CoinBlockList = continueData.CoinBlockList;
  if (progress.DiamondBlockList.empty()) progress.SetDiamondAndBlockList();
  if (continueData.blocksCounter != 0) progress.set_blocksCounter(continueData.blocksCounter);
  playerController->MoveCamera();
  playerController->SaveGame();
}

}  // namespace tessaro

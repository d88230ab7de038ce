// The snapshot of the run in progress.
#include "engine/core/Engine.h"
#include "game/core/Block.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/ContinueData.h"
#include "game/core/GameHub.h"
#include "game/core/PlayerController.h"

namespace tessaro {

void PlayerController::MakeSnapshotRoom() {
  // Made with the scene, so that the first landings of a run, while the course grows to its
  // length, write the snapshot without going to the heap.
  snapshot_.text.reserve(kRunTextRoom);
  snapshot_.block.pos.reserve(kBlockTextRoom);
  snapshot_.run.blockData.reserve(BlockSpawner::kBlocksKept + 1);
  snapshot_.run.DiamondBlockList.reserve(kPickupListRoom);
  snapshot_.run.CoinBlockList.reserve(kPickupListRoom);
  snapshot_.spareBlockTexts.reserve(BlockSpawner::kBlocksKept + 1);
  // A controller set up again keeps its texts, some of them still in the last run's records.
  while (snapshot_.spareBlockTexts.size() + snapshot_.run.blockData.size() <
         BlockSpawner::kBlocksKept + 1) {
    snapshot_.spareBlockTexts.emplace_back().reserve(kBlockTextRoom);
  }
}

void PlayerController::SaveGame() {
  WriteSnapshot();
  ConstantVariable::set_ContinueData(snapshot_.text);
}

const std::string& PlayerController::SnapshotText() const {
  WriteSnapshot();
  return snapshot_.text;
}

void PlayerController::WriteSnapshot() const {
  // Written at every landing: the records and the text keep their room from one to the next.
  const BlockSpawner& spawner = *blockSpawner;
  const engine::Transform& chain = spawner.transform();
  ContinueData& run = snapshot_.run;
  BlockData& data = snapshot_.block;
  size_t blocks = 0;
  for (size_t i = 0; i < chain.childCount(); ++i) {
    engine::GameObject& child = chain.GetChild(i)->gameObject();
    const Block* block = child.GetComponent<Block>();
    if (!block) continue;
    data.id = block->id;
    data.pos.clear();
    ConstantVariable::AppendVecter3Text(child.transform().position(), data.pos);
    data.DorC.clear();
    const bool newest = i + 1 == chain.childCount();
    if (newest && block->coinOrDia) data.DorC = block->coinOrDia->name();
    if (blocks == run.blockData.size()) {
      if (snapshot_.spareBlockTexts.empty()) {
        run.blockData.emplace_back().reserve(kBlockTextRoom);
      } else {
        run.blockData.push_back(std::move(snapshot_.spareBlockTexts.back()));
        snapshot_.spareBlockTexts.pop_back();
      }
    }
    std::string& text = run.blockData[blocks++];
    text.clear();
    AppendJsonText(data, text);
  }
  while (run.blockData.size() > blocks) {
    snapshot_.spareBlockTexts.push_back(std::move(run.blockData.back()));
    run.blockData.pop_back();
  }
  run.blockDir = static_cast<int>(spawner.blockDir);
  run.score = run.diamond = run.coins = run.blocksCounter = 0;
  run.DiamondBlockList.clear();
  run.CoinBlockList.clear();
  // The counters and the pickup schedule belong to the run's progress.
  if (const auto& record = gameController->playEvents.recordRun) record(run);
  snapshot_.text.clear();
  AppendJsonText(run, snapshot_.text);
}

}  // namespace tessaro

// The snapshot of the run in progress.
#include "engine/core/Engine.h"
#include "game/core/Block.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/ContinueData.h"
#include "game/core/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro {

void PlayerController::SaveGame() {
  BlockSpawner& spawner = *blockSpawner;
  const engine::Transform& chain = spawner.transform();
  ContinueData run;
  for (size_t i = 0; i < chain.childCount(); ++i) {
    engine::GameObject& child = chain.GetChild(i)->gameObject();
    const Block* block = child.GetComponent<Block>();
    if (!block) continue;
    BlockData data;
    data.id = block->id;
    data.pos = ConstantVariable::Vecter3Tostring(child.transform().position());
    const bool newest = i + 1 == chain.childCount();
    if (newest && block->coinOrDia) data.DorC = block->coinOrDia->name();
    run.blockData.push_back(ToJsonText(data));
  }
  const LevelProgressManager& progress = *gameController->levelProgressManager;
  run.blockDir = static_cast<int>(spawner.blockDir);
  run.score = progress.Score();
  run.diamond = progress.Diamonds();
  run.coins = progress.Coins();
  run.blocksCounter = progress.blocksCounter();
  run.DiamondBlockList = progress.DiamondBlockList;
  run.CoinBlockList = progress.CoinBlockList;
  ConstantVariable::set_ContinueData(ToJsonText(run));
}

}  // namespace tessaro

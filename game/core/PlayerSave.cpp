// The snapshot of the run in progress.
#include "engine/core/Engine.h"
#include "game/core/Block.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/ContinueData.h"
#include "game/core/GameHub.h"
#include "game/core/PlayerController.h"

namespace tessaro {

void PlayerController::SaveGame() {
  ConstantVariable::set_ContinueData(SnapshotText());
}

std::string PlayerController::SnapshotText() const {
  const BlockSpawner& spawner = *blockSpawner;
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
  run.blockDir = static_cast<int>(spawner.blockDir);
  // The counters and the pickup schedule belong to the run's progress.
  if (const auto& record = gameController->playEvents.recordRun) record(run);
  return ToJsonText(run);
}

}  // namespace tessaro

#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/GameObject.h"
#include "game/core/DifficultyManager.h"
#include "game/core/GameTypes.h"
#include "game/core/SpawnerTuning.h"

namespace tessaro {

class GameHub;

// Builds the course: keeps one block waiting ahead of the character, sized and spaced by the
// difficulty curve, and squashes and shakes the block the character stands on.
class BlockSpawner : public engine::Behaviour<BlockSpawner>, public SpawnerTuning {
 public:
  // Blocks on the course at most: the one stood on, the one to jump to and those behind.
  static constexpr size_t kBlocksKept = 10;

  std::vector<engine::Ref<engine::GameObject>> blockTemplates;
  engine::Ref<engine::GameObject> CurrentBlock;
  float topPosDif = 0.0f;
  float previousBlockY = 0.0f;
  glm::vec3 CurrentBlockScale{1.0f};

  // Places the next block; `action` runs when it has slid into place.
  void SpawnBlock(std::function<void()> action = {});
  void SetDorC(engine::GameObject& _block);
  void GenerateDiamond(engine::Transform& diaParent, const std::string& str);
  void CurrentBlockScaleDown(float yVal);
  void ShakeCurrentBlock();

  int blockCounterForTest() const { return blockCounter; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void RemoveBlock();
  float Range(float min, float max);

  engine::Ref<GameHub> gameController;  // the scene's hub, found at creation
  int blockCounter = 0;
  DifficultyManager difficultyManager;
};

}  // namespace tessaro

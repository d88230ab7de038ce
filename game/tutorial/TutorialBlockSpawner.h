#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/GameObject.h"
#include "game/core/GameTypes.h"
#include "game/tutorial/TutorialSpawnerTuning.h"

namespace tessaro {

// The tutorial's course: every new block at the same distance from the current one, straight
// ahead or to the left, so that a full charge always lands. No difficulty, no pickups, and the
// blocks stay until the scene is left. The number placed, `blockCounter`, is the tutorial's
// progress.
class TutorialBlockSpawner : public engine::Behaviour<TutorialBlockSpawner>,
                             public TutorialSpawnerTuning {
 public:
  engine::Ref<engine::GameObject> CurrentBlock;
  glm::vec3 CurrentBlockScale{1.0f};  // the unsquashed scale of CurrentBlock
  // World height of the newest block's top minus that of the block placed before it; the jump
  // adds it to its target height.
  float topPosDif = 0.0f;
  // Each needs a child "TopPos" at the centre of its top face, placed at the height the block
  // has once it has slid in: the height is read before the block moves.
  std::vector<engine::Ref<engine::GameObject>> blockTemplates;
  int blockCounter = 0;

  void SpawnBlock();
  void CurrentBlockScaleDown(float yVal);
  void ShakeCurrentBlock();

 protected:
  void Start() override;

 private:
  float previousBlockY = 0.0f;  // of the newest block's "TopPos" (at first, the starting block's)
};

}  // namespace tessaro

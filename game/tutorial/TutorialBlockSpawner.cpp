/*
 * Places the tutorial's blocks one at a time and squashes or restores the one being stood on.
 * SpawnBlock measures from CurrentBlock along blockDir, so both must be set before it is called.
 * Start records the first block's height and scale, then spawns the first target.
 */
#include "game/tutorial/TutorialBlockSpawner.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/CourseMotion.h"

namespace tessaro {

namespace {
float TopY(const engine::GameObject& block) {
  return block.transform().Find("TopPos")->position().y;
}
}  // namespace

void TutorialBlockSpawner::Start() {
  engine::GameObject& current = *CurrentBlock;
  previousBlockY = TopY(current);
  CurrentBlockScale = current.transform().localScale();
  SpawnBlock();
}

void TutorialBlockSpawner::SpawnBlock() {
  ++blockCounter;
  const int pick = engine().random().Range(0, static_cast<int>(blockTemplates.size()));
  engine::GameObject& n = engine().Instantiate(*blockTemplates[pick], &transform());

  const float t = TopY(n);
  // A top at 1.2 after one at 1.0 gives 0.2; the new height then becomes the base for the next
  // block.
  topPosDif = t - previousBlockY;
  previousBlockY = t;

  const glm::vec3 p = CurrentBlock->transform().position();
  glm::vec3 rest;
  glm::vec3 entry;
  if (blockDir == BlockDir::Forward) {
    rest = {p.x, p.y, p.z + DistanceVal};
    // The block starts beyond its resting place and slides back towards the current block.
    entry = rest + glm::vec3(0.0f, 0.0f, kSlideInDistance);
  } else {
    rest = {p.x - DistanceVal, p.y, p.z};
    entry = rest - glm::vec3(kSlideInDistance, 0.0f, 0.0f);
  }
  n.transform().set_position(entry);
  engine().tweens().Move(n.transform(), rest, kSlideInSeconds);
}

void TutorialBlockSpawner::CurrentBlockScaleDown(float yVal) {
  engine::Transform& t = CurrentBlock->transform();
  const glm::vec3 s = t.localScale();
  t.set_localScale({s.x, s.y - yVal, s.z});
}

void TutorialBlockSpawner::ShakeCurrentBlock() {
  engine::Transform& t = CurrentBlock->transform();
  // The squash is undone first, so the punch starts from the full scale.
  t.set_localScale(CurrentBlockScale);
  engine().tweens().PunchScale(t, kBlockPunch, kBlockPunchSeconds, kBlockPunchVibrato,
                               kBlockPunchElasticity);
}

}  // namespace tessaro

/*
 * Extends the course one block at a time: a random template is copied under this object's
 * transform, sized by the difficulty curve, set a random gap beyond CurrentBlock, given a pickup
 * if one is due, and slid into place. SpawnBlock reads CurrentBlock and blockDir as they stand, so
 * both must be right before it is called. Start places the first block; later calls come from
 * outside. The child order of the transform doubles as the age order, which the trimming at the
 * end of each placement relies on.
 */
#include "game/core/BlockSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/Block.h"
#include "game/core/ConstantVariable.h"
#include "game/core/CourseMotion.h"
#include "game/core/GameHub.h"

namespace tessaro {

namespace {

// World position of a marker child. The result of Find is used unchecked, so the starting block
// and each template must carry the markers named in this code.
glm::vec3 ChildPosition(engine::GameObject& block, const char* name) {
  return block.transform().Find(name)->position();
}

glm::vec3 ChildLocalPosition(engine::Transform& block, const char* name) {
  return block.Find(name)->localPosition();
}

// Takes out one entry at most; a value that is absent leaves the list as it was.
void RemoveFirst(std::vector<int>& list, int value) {
  if (auto it = std::find(list.begin(), list.end(), value); it != list.end()) list.erase(it);
}
}  // namespace

void BlockSpawner::Awake() {
  difficultyManager = DifficultyManager();
  gameController = engine().FindObjectOfType<GameHub>();
}

// previousBlockY must be set before SpawnBlock, which subtracts it to get topPosDif.
void BlockSpawner::Start() {
  engine::GameObject& current = *CurrentBlock;
  previousBlockY = ChildPosition(current, "TopPos").y;
  CurrentBlockScale = current.transform().localScale();
  SpawnBlock();
}

float BlockSpawner::Range(float min, float max) {
  return engine().random().Range(min, max);
}

void BlockSpawner::SpawnBlock(std::function<void()> action) {
  // Counted before the difficulty is asked for, so the first placed block is number 1.
  ++blockCounter;
  auto& random = engine().random();
  const int pick = random.Range(0, static_cast<int>(blockTemplates.size()));
  engine::GameObject& n = engine().Instantiate(*blockTemplates[pick], &transform());
  engine::Transform& nt = n.transform();
  const CalculatedDifficulty d =
      difficultyManager.CalculateDifficulty(ConstantVariable::gameDifficulty(), blockCounter);

  if (n.CompareTag("Cube")) {
    // One draw from 0 to 100 picks the width. With weights 30 and 40, draws 0 to 29 give small, 30
    // to 69 medium and 70 to 100 big.
    const int e = random.Range(0, 101);
    float w = bigSize;
    if (e < d.smallCubeProb) {
      w = smallSize;
    } else if (e < d.smallCubeProb + d.mediumCubeProb) {
      w = mediumSize;
    }
    const float h = Range(MinScaleCube, MaxScaleCube);
    nt.set_localScale({w, h, w});
  } else {
    const float h = Range(MinScaleCylinder, MaxScaleCylinder);
    // The draw is added to the template's own width and depth, while the height is replaced
    // outright.
    const float r = Range(d.cylinderMinRadius, d.cylinderMaxRadius);
    const glm::vec3 s = nt.localScale();
    nt.set_localScale({s.x + r, h, s.z + r});
  }

  // Heights are measured where the copy was created, before it moves: every block ends at
  // the starting block's height, so the top difference is already the final one.
  const float t = ChildPosition(n, "TopPos").y;
  topPosDif = t - previousBlockY;
  previousBlockY = t;

  engine::GameObject& current = *CurrentBlock;
  const glm::vec3 p = current.transform().position();
  const float g = Range(d.minDistance, d.maxDistance);
  const glm::vec3 np = nt.position();
  glm::vec3 rest;
  glm::vec3 entry;
  if (blockDir == BlockDir::Forward) {
    // Distance from the new block's origin to its near edge, measured after scaling so that the
    // gap runs between facing edges. With the current edge at z 2, a gap of 1.5 and a near half of
    // 0.5, the block rests at z 4.
    const float nearHalf = std::abs(np.z - ChildPosition(n, "BackwardPos").z);
    rest = {p.x, p.y, g + ChildPosition(current, "ForwardPos").z + nearHalf};
    entry = rest + glm::vec3(0.0f, 0.0f, kSlideInDistance);
  } else {
    const float nearHalf = std::abs(np.x - ChildPosition(n, "RightPos").x);
    rest = {ChildPosition(current, "LeftPos").x - g - nearHalf, p.y, p.z};
    entry = rest - glm::vec3(kSlideInDistance, 0.0f, 0.0f);
  }
  nt.set_position(entry);
  // The pickup becomes a child of the block before the slide starts, so it travels along.
  SetDorC(n);
  engine::Tween& slide = engine().tweens().Move(nt, rest, kSlideInSeconds);
  if (action) slide.OnComplete(std::move(action));
  RemoveBlock();
}

void BlockSpawner::SetDorC(engine::GameObject& _block) {
  const auto& ask = gameController->playEvents.pickupSchedule;
  if (!ask) return;
  const PickupSchedule schedule = ask();
  if (!schedule.DiamondBlockList || !schedule.CoinBlockList) return;
  const int counter = schedule.blocksCounter;
  auto& diamonds = *schedule.DiamondBlockList;
  auto& coins = *schedule.CoinBlockList;
  // Diamonds are looked up first, so a number in both lists gives a diamond. The lists are edited
  // through the schedule's pointers, which uses the number up.
  if (std::find(diamonds.begin(), diamonds.end(), counter) != diamonds.end()) {
    GenerateDiamond(_block.transform(), "Diamond");
    RemoveFirst(diamonds, counter);
  } else if (std::find(coins.begin(), coins.end(), counter) != coins.end()) {
    GenerateDiamond(_block.transform(), "Coin");
    RemoveFirst(coins, counter);
  }
}

void BlockSpawner::GenerateDiamond(engine::Transform& diaParent, const std::string& str) {
  const engine::GameObject* resource = engine().LoadResource(str);
  if (!resource) {
    engine().log().Print("missing pickup template ", str);
    return;
  }
  engine::GameObject& pickup = engine().Instantiate(*resource);
  pickup.set_name(str);
  pickup.transform().SetParent(&diaParent, true);
  diaParent.gameObject().GetComponent<Block>()->coinOrDia = pickup;

  // Local units of the block: the offset above the top is stretched with the block's height.
  const float y = ChildLocalPosition(diaParent, "TopPos").y + 0.1f;
  glm::vec3 local;
  // The pickup varies along the direction of travel and stays centred across it. With edges at
  // -0.5 and 0.5 and a margin of 0.1, it lands between -0.4 and 0.4.
  if (blockDir == BlockDir::Left) {
    local = {Range(ChildLocalPosition(diaParent, "LeftPos").x + DiamondMargin,
                   ChildLocalPosition(diaParent, "RightPos").x - DiamondMargin),
             y, 0.0f};
  } else {
    local = {0.0f, y,
             Range(ChildLocalPosition(diaParent, "BackwardPos").z + DiamondMargin,
                   ChildLocalPosition(diaParent, "ForwardPos").z - DiamondMargin)};
  }
  pickup.transform().set_localPosition(local);
}

// Squashes add up from call to call until ShakeCurrentBlock restores the height.
void BlockSpawner::CurrentBlockScaleDown(float yVal) {
  engine::Transform& t = CurrentBlock->transform();
  const glm::vec3 s = t.localScale();
  t.set_localScale({s.x, s.y - yVal, s.z});
}

void BlockSpawner::ShakeCurrentBlock() {
  engine::Transform& t = CurrentBlock->transform();
  // Full size comes back first, so the punch does not start from the squashed height.
  // CurrentBlockScale must therefore be updated whenever CurrentBlock changes.
  t.set_localScale(CurrentBlockScale);
  engine().tweens().PunchScale(t, kBlockPunch, kBlockPunchSeconds, kBlockPunchVibrato,
                               kBlockPunchElasticity);
}

void BlockSpawner::RemoveBlock() {
  // The chain itself is kept to its length, not the count of blocks placed: a resumed run
  // starts with its chain already built while that count starts again from 0, and the chain
  // would otherwise grow by the blocks of every stay. On a fresh course the two agree (the
  // starting block and nine placed ones, then the oldest goes at every placement).
  engine::Transform& chain = transform();
  // Blocks already marked for destruction can still be children, so childCount alone would count
  // too many.
  size_t kept = 0;
  for (size_t i = 0; i < chain.childCount(); ++i) {
    if (!chain.GetChild(i)->gameObject().destroyPending()) ++kept;
  }
  // Walks from the oldest child. With twelve live blocks and a limit of ten, the first two go.
  for (size_t i = 0; i < chain.childCount() && kept > kBlocksKept; ++i) {
    engine::GameObject& block = chain.GetChild(i)->gameObject();
    if (block.destroyPending()) continue;
    engine().Destroy(block);
    --kept;
  }
}

}  // namespace tessaro

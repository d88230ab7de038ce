// The course: how new blocks are sized, spaced, placed and cleared away.
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "game/core/Block.h"
#include "game/core/DifficultyManager.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

using SpawnerTest = GameFixture;

// Gives the empty space between the facing edges of two blocks, from their marker children's world
// positions. Forward blocks follow each other towards larger z, Left blocks towards smaller x, so
// the operands swap and a real gap is positive either way. With LeftPos of the near block at x =
// -1 and RightPos of the far one at x = -1.75, the gap is 0.75. Both blocks must carry the
// markers, as the results of Find are used unchecked.
float EdgeGap(engine::GameObject& from, engine::GameObject& to, BlockDir dir) {
  if (dir == BlockDir::Forward) {
    return to.transform().Find("BackwardPos")->position().z -
           from.transform().Find("ForwardPos")->position().z;
  }
  return from.transform().Find("LeftPos")->position().x -
         to.transform().Find("RightPos")->position().x;
}

TEST_F(SpawnerTest, TheFirstBlockWaitsAheadSlidingInAtTheStartingHeight) {
  for (BlockDir dir : {BlockDir::Forward, BlockDir::Left}) {
    SCOPED_TRACE(static_cast<int>(dir));
    // Each direction needs a fresh engine. The framework has already run SetUp once and will run
    // TearDown once more at the end, so tearing down first keeps the calls in pairs.
    TearDown();
    SetUp();
    // The direction is chosen in the load callback because loading already places the first new
    // block; setting it afterwards would be too late for that block.
    LoadGame([&] { spawner().blockDir = dir; });
    ASSERT_EQ(spawner().transform().childCount(), 2u);
    engine::GameObject& start = *spawner().CurrentBlock;
    engine::GameObject& next = newestBlock();
    Seconds(0.6f);
    const glm::vec3 s = start.transform().position();
    const glm::vec3 n = next.transform().position();
    EXPECT_FLOAT_EQ(n.y, s.y);
    // A forward course keeps its x and a left course keeps its z, so the axis compared is the one
    // across the direction of travel.
    EXPECT_FLOAT_EQ(dir == BlockDir::Forward ? n.x : n.z, dir == BlockDir::Forward ? s.x : s.z);
    // Step 0 of the easy curve: gaps from 0.5 to 1.
    const float gap = EdgeGap(start, next, dir);
    EXPECT_GE(gap, 0.5f - 1e-4f);
    EXPECT_LE(gap, 1.0f + 1e-4f);
    // The blocks stand at the same height but their tops may differ, so the spawner's stored value
    // is compared with new top minus old top, in that order.
    EXPECT_NEAR(spawner().topPosDif,
                next.transform().Find("TopPos")->position().y -
                    start.transform().Find("TopPos")->position().y,
                1e-5f);
  }
}

TEST_F(SpawnerTest, BoxSizesAndGapsFollowTheDifficultyCurve) {
  ConstantVariable::set_gameDifficulty(GameDifficulty::HARD);
  LoadGame();
  Seconds(0.6f);
  BlockSpawner& s = spawner();
  // A second curve, fed with the spawner's own counter, gives the limits that each gap must
  // respect.
  DifficultyManager curve;
  std::map<float, int> widths;
  int boxes = 0;
  // Past block 75 the hard curve stays at its last step: weights 25 / 50 / 25.
  for (int placed = 1; placed < 400; ++placed) {
    engine::GameObject& before = newestBlock();
    // No jump is made here: naming the newest block as the current one stands in for a landing,
    // and the next block is spaced from it.
    s.CurrentBlock = before;
    s.SpawnBlock();
    Seconds(0.55f);
    engine::GameObject& block = newestBlock();
    const int counter = s.blockCounterForTest();
    const CalculatedDifficulty d = curve.CalculateDifficulty(GameDifficulty::HARD, counter);
    const float gap = EdgeGap(before, block, s.blockDir);
    EXPECT_GE(gap, d.minDistance - 1e-3f);
    EXPECT_LE(gap, d.maxDistance + 1e-3f);
    // Gaps are checked for every block, but widths only for boxes from counter 75 on, since
    // earlier steps would mix other weights into the shares.
    if (counter < 75 || !block.CompareTag("Cube")) continue;
    ++boxes;
    ++widths[block.transform().localScale().x];
  }
  ASSERT_GT(boxes, 100);
  // Checked before the lookups below, because operator[] on a map adds a zero entry for a width
  // that never came up.
  ASSERT_EQ(widths.size(), 3u);
  // The expected shares 25, 50 and 26 out of 101 are about 0.248, 0.495 and 0.257. For a quarter
  // share among 100 boxes one standard deviation is about 0.043, so 0.09 allows roughly two of
  // them at the smallest sample accepted above.
  EXPECT_NEAR(widths[s.smallSize] / double(boxes), 25.0 / 101, 0.09);
  EXPECT_NEAR(widths[s.mediumSize] / double(boxes), 50.0 / 101, 0.1);
  EXPECT_NEAR(widths[s.bigSize] / double(boxes), 26.0 / 101, 0.09);
}

TEST_F(SpawnerTest, EveryBoxIsBigAtTheStartOfTheEasyCurve) {
  // Box templates only, so that every block placed is a box and the check always runs.
  LoadGame([&] {
    auto& templates = spawner().blockTemplates;
    std::erase_if(templates, [](const auto& t) { return !t->CompareTag("Cube"); });
  });
  BlockSpawner& s = spawner();
  ASSERT_FALSE(s.blockTemplates.empty());
  int boxes = 0;
  for (int i = 0; i < 12; ++i) {
    s.CurrentBlock = newestBlock();
    s.SpawnBlock();
    Frames(1);
    ASSERT_TRUE(newestBlock().CompareTag("Cube"));
    ++boxes;
    EXPECT_FLOAT_EQ(newestBlock().transform().localScale().x, s.bigSize);
  }
  EXPECT_EQ(boxes, 12);
}

TEST_F(SpawnerTest, FromTheTenthBlockOnEveryNewBlockRemovesTheOldest) {
  LoadGame();
  BlockSpawner& s = spawner();
  // As in play, the block stood on is always the one before the newest.
  const auto spawnNext = [&] {
    s.CurrentBlock = newestBlock();
    s.SpawnBlock();
  };
  // Loading has already placed one new block, so eight more spawns bring the course to ten
  // children.
  while (s.blockCounterForTest() < 9) {
    spawnNext();
    Frames(1);
  }
  const size_t kept = s.transform().childCount();
  EXPECT_EQ(kept, 10u);  // the starting block and nine new ones
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* oldest = &s.transform().GetChild(0)->gameObject();
    // The handle turns false once its object is destroyed, which a raw pointer could not show.
    const engine::Ref<engine::GameObject> ref(oldest);
    spawnNext();
    EXPECT_TRUE(ref);  // still there until the end of the frame
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(s.transform().childCount(), kept);
  }
}

TEST_F(SpawnerTest, RemovedBlocksComeBackAsNewBlocksWithNothingOfTheirOldLife) {
  LoadGame();
  BlockSpawner& s = spawner();
  const auto spawnNext = [&] {
    s.CurrentBlock = newestBlock();
    s.SpawnBlock();
    Frames(1);
  };
  while (s.blockCounterForTest() < 9) spawnNext();
  // Addresses are only compared, never followed, so those of removed blocks may stay in the set.
  std::set<const engine::GameObject*> placed;
  for (size_t i = 0; i < s.transform().childCount(); ++i) {
    placed.insert(&s.transform().GetChild(i)->gameObject());
  }
  std::vector<engine::Ref<engine::GameObject>> removed;
  int reused = 0;
  for (int i = 0; i < 30; ++i) {
    removed.emplace_back(s.transform().GetChild(0)->gameObject());
    spawnNext();
    engine::GameObject& block = newestBlock();
    // Counted before the insert below; the other way round every block would look reused.
    reused += placed.count(&block) ? 1 : 0;
    placed.insert(&block);
    // Shaped and named as a copy of its template, standing where a new block stands.
    const engine::GameObject* tmpl = nullptr;
    for (const auto& t : s.blockTemplates) {
      if (t->GetComponent<Block>()->id == block.GetComponent<Block>()->id) tmpl = t.get();
    }
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(block.name(), tmpl->name());
    ASSERT_EQ(block.transform().childCount(), tmpl->transform().childCount());
    for (size_t c = 0; c < block.transform().childCount(); ++c) {
      EXPECT_EQ(block.transform().GetChild(c)->gameObject().name(),
                tmpl->transform().GetChild(c)->gameObject().name());
    }
    EXPECT_TRUE(block.activeInHierarchy());
    EXPECT_EQ(block.transform().position().y, s.CurrentBlock->transform().position().y);
  }
  EXPECT_GT(reused, 0);
  // A block back in play under the same address must not bring an old handle back to life.
  for (const auto& handle : removed) EXPECT_FALSE(handle);
}

TEST_F(SpawnerTest, ScheduledCounterValuesGetADiamondOrACoinTheDiamondWinning) {
  LoadGame();
  LevelProgressManager& p = progress();
  BlockSpawner& s = spawner();
  const int counter = p.blocksCounter();
  // The same counter value stands in both lists to force the clash. The 99 shows that only the
  // matching entry is used up.
  p.DiamondBlockList = {counter, 99};
  p.CoinBlockList = {counter};
  s.SpawnBlock();
  Frames(1);
  Block& block = *newestBlock().GetComponent<Block>();
  ASSERT_TRUE(block.coinOrDia);
  EXPECT_EQ(block.coinOrDia->name(), "Diamond");
  EXPECT_EQ(p.DiamondBlockList, std::vector<int>{99});
  EXPECT_EQ(p.CoinBlockList, std::vector<int>{counter});
  // The pickup lies just above the top, on the centre line of the jump onto the block.
  const glm::vec3 local = block.coinOrDia->transform().localPosition();
  const float top = newestBlock().transform().Find("TopPos")->localPosition().y;
  EXPECT_NEAR(local.y, top + 0.1f, 1e-4f);
  // A forward jump runs along z, so its centre line is x = 0; a left jump runs along x, so there
  // it is z = 0.
  EXPECT_FLOAT_EQ(s.blockDir == BlockDir::Forward ? local.x : local.z, 0.0f);

  // Nobody has landed in between, so the counter still matches the coin entry that the diamond
  // left in its list.
  s.SpawnBlock();
  Frames(1);
  Block& next = *newestBlock().GetComponent<Block>();
  ASSERT_TRUE(next.coinOrDia);
  EXPECT_EQ(next.coinOrDia->name(), "Coin");
  EXPECT_TRUE(p.CoinBlockList.empty());
}

}  // namespace
}  // namespace tessaro::test

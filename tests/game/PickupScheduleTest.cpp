// The pickup schedule: distinct counter values inside the segment, the same draws for a long
// segment as for a short one.
#include <algorithm>
#include <set>
#include <vector>

#include "engine/base/Random.h"
#include "game/progression/PickupSchedule.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// The schedule's pool as a plain list: values 1 .. length-1, the one at the drawn index erased.
std::vector<int> DrawFromList(int length, const std::vector<int>& indices) {
  std::vector<int> pool;
  for (int v = 1; v < length; ++v) pool.push_back(v);
  std::vector<int> drawn;
  for (int index : indices) {
    drawn.push_back(pool[static_cast<size_t>(index)]);
    pool.erase(pool.begin() + index);
  }
  return drawn;
}

TEST(CounterValuePoolTest, TakesWhatErasingFromTheListOfValuesLeftWouldGive) {
  for (int length : {0, 1, 2, 3, 20, 257, 10'000}) {
    SCOPED_TRACE(length);
    engine::Random random(static_cast<uint32_t>(length) + 11);
    CounterValuePool pool(length);
    EXPECT_EQ(pool.size(), std::max(length - 1, 0));
    std::vector<int> indices;
    std::vector<int> taken;
    while (pool.size() > 0) {
      indices.push_back(random.Range(0, pool.size()));
      taken.push_back(pool.TakeAt(indices.back()));
    }
    EXPECT_EQ(taken, DrawFromList(length, indices));
  }
}

TEST(CounterValuePoolTest, APoolStartedAgainDrawsAsANewOne) {
  // The progress manager keeps one pool for every segment: what the last segment took must not
  // leak into the next one, longer or shorter.
  CounterValuePool kept(30);
  for (int i = 0; i < 9; ++i) kept.TakeAt(0);
  for (int length : {12, 30, 2, 0, 40}) {
    SCOPED_TRACE(length);
    kept.Reset(length);
    CounterValuePool fresh(length);
    ASSERT_EQ(kept.size(), fresh.size());
    engine::Random random(static_cast<uint32_t>(length) + 5);
    while (fresh.size() > 0) {
      const int index = random.Range(0, fresh.size());
      EXPECT_EQ(kept.TakeAt(index), fresh.TakeAt(index));
    }
    EXPECT_EQ(kept.size(), 0);
  }
}

TEST(CounterValuePoolTest, TakingFromEitherEndAndTheMiddleWorks) {
  CounterValuePool pool(8);  // 1 .. 7
  EXPECT_EQ(pool.TakeAt(0), 1);
  EXPECT_EQ(pool.TakeAt(5), 7);
  EXPECT_EQ(pool.TakeAt(2), 4);
  EXPECT_EQ(pool.TakeAt(0), 2);
  EXPECT_EQ(pool.TakeAt(2), 6);
  EXPECT_EQ(pool.TakeAt(1), 5);
  EXPECT_EQ(pool.TakeAt(0), 3);
  EXPECT_EQ(pool.size(), 0);
}

class PickupScheduleTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    LoadGame();
  }
};

TEST_F(PickupScheduleTest, ALongSegmentIsScheduledLikeAShortOne) {
  struct Case {
    int length, diamondDevider, coinsDevider;
  };
  for (const Case& c : {Case{20, 10, 5}, Case{10'000, 8, 4}, Case{10'000, 10'000, 3}}) {
    SCOPED_TRACE(c.length);
    LevelProgressManager& p = progress();
    p.ConstBlock = c.length;
    p.DiamondDevider = c.diamondDevider;
    p.CoinsDevider = c.coinsDevider;
    p.SetDiamondAndBlockList();
    ASSERT_EQ(p.DiamondBlockList.size(), static_cast<size_t>(c.length / c.diamondDevider));
    ASSERT_EQ(p.CoinBlockList.size(), static_cast<size_t>(c.length / c.coinsDevider));
    std::set<int> all(p.DiamondBlockList.begin(), p.DiamondBlockList.end());
    all.insert(p.CoinBlockList.begin(), p.CoinBlockList.end());
    EXPECT_EQ(all.size(), p.DiamondBlockList.size() + p.CoinBlockList.size());
    EXPECT_GE(*all.begin(), 1);
    EXPECT_LE(*all.rbegin(), c.length - 1);
  }
}

}  // namespace
}  // namespace tessaro::test

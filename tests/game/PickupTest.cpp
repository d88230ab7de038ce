// Diamonds and coins: collected by touching them during the jump onto their block.
#include "engine/physics/Collider.h"
#include "game/core/Block.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

class PickupTest : public GameFixture {
 protected:
  // Puts a pickup on the waiting block at `along` (local units along the jump) and jumps
  // so that the character comes down `landAt` world units past the block's centre.
  void JumpOntoPickup(const char* kind, float along, float landAt) {
    Seconds(0.6f);
    engine::GameObject& block = newestBlock();
    spawner().GenerateDiamond(block.transform(), kind);
    pickup_ = block.GetComponent<Block>()->coinOrDia;
    glm::vec3 local = pickup_->transform().localPosition();
    (spawner().blockDir == BlockDir::Forward ? local.z : local.x) = along;
    pickup_->transform().set_localPosition(local);
    HoldFrames(FramesFor(DistanceToNext() + landAt));
  }
  engine::Ref<engine::GameObject> pickup_;
};

TEST_F(PickupTest, ATouchedPickupFliesToItsCounterAndIsCreditedByDifficulty) {
  struct Case {
    const char* kind;
    GameDifficulty difficulty;
    int expected;  // with the scene's amounts
    bool diamond;
  };
  const Case cases[] = {
      {"Diamond", GameDifficulty::EASY, 1, true}, {"Diamond", GameDifficulty::HARD, 2, true},
      {"Coin", GameDifficulty::MEDIUM, 2, false}, {"Coin", GameDifficulty::HARD, 3, false},
      {"Coin", GameDifficulty::None, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(static_cast<int>(c.difficulty)));
    TearDown();
    SetUp();
    LoadGameOn(c.difficulty);
    JumpOntoPickup(c.kind, 0.0f, 0.0f);
    WaitForLanding();
    ASSERT_FALSE(player().fallen());
    ASSERT_TRUE(pickup_);
    // Taken out of the world: it now rides with the camera.
    EXPECT_EQ(pickup_->transform().parent(), &player().mainCam->transform());
    ASSERT_TRUE(Until([&] { return !pickup_; }, 2.0f));
    EXPECT_EQ(c.diamond ? progress().Diamonds() : progress().Coins(), c.expected);
    EXPECT_EQ(c.diamond ? progress().Coins() : progress().Diamonds(), 0);
  }
}

TEST_F(PickupTest, APickupTheJumpDidNotTouchStaysOnItsBlockButCanNoLongerBeCollected) {
  LoadGame();
  JumpOntoPickup("Coin", 0.42f, -0.45f);
  WaitForLanding();
  ASSERT_FALSE(player().fallen());
  ASSERT_TRUE(pickup_);
  EXPECT_EQ(pickup_->transform().parent(), &spawner().CurrentBlock->transform());
  auto* trigger = pickup_->transform().GetChild(0)->gameObject().GetComponent<engine::Collider>();
  EXPECT_FALSE(trigger->enabled());
  Seconds(1.0f);
  EXPECT_TRUE(pickup_);
  EXPECT_EQ(progress().Coins(), 0);
}

TEST_F(PickupTest, APickupCollectedOnAJumpThatMissesIsStillCredited) {
  LoadGame();
  // A flat jump runs through the coin and comes down beyond the block.
  player().jumpPower = 0.3f;
  JumpOntoPickup("Coin", 0.3f, 1.0f);
  WaitForLanding();
  ASSERT_TRUE(player().fallen());
  ASSERT_TRUE(Until([&] { return !pickup_; }, 2.0f));
  EXPECT_EQ(progress().Coins(), player().EasyCoins);
}

TEST_F(PickupTest, TwoPickupsOfASegmentAddUpAndMeetATwoCoinGoal) {
  LoadGame();
  LevelProgressManager& p = progress();
  p.DiamondBlockList.clear();
  p.CoinBlockList.clear();
  p.checkBlocks = false;
  p.ConstScore = 0;
  p.ConstDiamond = 0;
  p.ConstCoins = 2 * player().EasyCoins;
  p.gameDifficulty = GameDifficulty::EASY;
  for (int coin = 1; coin <= 2; ++coin) {
    SCOPED_TRACE(coin);
    ASSERT_TRUE(Until([&] { return player().canJump; }));
    JumpOntoPickup("Coin", 0.0f, 0.0f);
    WaitForLanding();
    ASSERT_FALSE(player().fallen());
    ASSERT_TRUE(Until([&] { return !pickup_; }, 2.0f));
    EXPECT_EQ(p.Coins(), coin * player().EasyCoins);
  }
  // The second coin meets the goal: the star screen, not the no-star one.
  EXPECT_TRUE(p.continueScreenUp());
  EXPECT_FALSE(p.Emoji->activeSelf());
}

}  // namespace
}  // namespace tessaro::test

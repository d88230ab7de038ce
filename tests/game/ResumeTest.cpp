// The resume of a saved run from the start screen, and the refusal of damaged snapshots.
#include <functional>
#include <string>
#include <vector>

#include "engine/data/Json.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/core/Block.h"
#include "game/core/ContinueData.h"
#include "game/flow/SnapshotCheck.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

std::string BlockText(int id, const std::string& pos, const std::string& pickup = "") {
  return ToJsonText(BlockData{.id = id, .pos = pos, .DorC = pickup});
}

// A chain of three blocks going forward, then left, with a coin on the newest; the middle one
// a narrow cylinder, unlike the scene's first block.
ContinueData ThreeBlocks() {
  ContinueData run;
  run.blockData = {BlockText(0, "0,0,0"), BlockText(3, "0,0,2.5"),
                   BlockText(2, "-2.75,0,2.5", "Coin")};
  run.blockDir = 1;
  run.score = 12;
  run.diamond = 2;
  run.coins = 3;
  run.blocksCounter = 4;
  run.DiamondBlockList = {2};
  run.CoinBlockList = {3, 1};
  return run;
}

// Positions travel as text with 7 significant digits.
void ExpectSameChain(const std::vector<glm::vec3>& got, const std::vector<glm::vec3>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_LT(glm::length(got[i] - want[i]), 1e-4f) << "block " << i;
  }
}

class ResumeTest : public GameFixture {
 protected:
  // Stores `text`, loads the start screen and presses Continue.
  void ResumeFrom(const std::string& text) {
    ConstantVariable::set_ContinueData(text);
    ConstantVariable::needStartScreen = true;
    LoadGame();
    ASSERT_TRUE(hub().continueBtn->gameObject().activeSelf());
    pointer_->Tap(hub().continueBtn->gameObject());
    Frames(2);
  }
  std::vector<glm::vec3> ChainPositions() const {
    std::vector<glm::vec3> out;
    const engine::Transform& chain = spawner().transform();
    for (size_t i = 0; i < chain.childCount(); ++i) out.push_back(chain.GetChild(i)->position());
    return out;
  }
};

TEST_F(ResumeTest, RebuildsTheChainAndTheCountersAndStandsOnTheSecondToLastBlock) {
  ResumeFrom(ToJsonText(ThreeBlocks()));
  const engine::Transform& chain = spawner().transform();
  ASSERT_EQ(chain.childCount(), 3u);
  const std::vector<glm::vec3> want{{0, 0, 0}, {0, 0, 2.5f}, {-2.75f, 0, 2.5f}};
  ExpectSameChain(ChainPositions(), want);
  const int ids[] = {0, 3, 2};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(chain.GetChild(i)->gameObject().GetComponent<Block>()->id, ids[i]);
  }
  EXPECT_EQ(spawner().blockDir, BlockDir::Left);
  EXPECT_EQ(spawner().CurrentBlock.get(), &chain.GetChild(1)->gameObject());
  EXPECT_EQ(spawner().CurrentBlockScale, chain.GetChild(1)->localScale())
      << "the block springs back to its own size after a squash";
  const glm::vec3 me = player().transform().position();
  EXPECT_FLOAT_EQ(me.x, 0.0f);
  EXPECT_FLOAT_EQ(me.z, 2.5f);
  EXPECT_TRUE(player().canJump);

  EXPECT_EQ(progress().Score(), 12);
  EXPECT_EQ(progress().Diamonds(), 2);
  EXPECT_EQ(progress().Coins(), 3);
  EXPECT_EQ(progress().blocksCounter(), 4);
  EXPECT_EQ(progress().DiamondBlockList, std::vector<int>{2});
  EXPECT_EQ(progress().CoinBlockList, (std::vector<int>{3, 1}));

  // Only the newest block's pickup comes back, on that block.
  const Block& newest = *chain.GetChild(2)->gameObject().GetComponent<Block>();
  ASSERT_TRUE(newest.coinOrDia);
  EXPECT_EQ(newest.coinOrDia->name(), "Coin");
  EXPECT_EQ(newest.coinOrDia->transform().parent(), chain.GetChild(2));
  EXPECT_FALSE(chain.GetChild(1)->gameObject().GetComponent<Block>()->coinOrDia);

  // Stored again at once, so leaving right away still offers the resume.
  const auto stored = ParseContinueData(ConstantVariable::ContinueData());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->blockData.size(), 3u);
  EXPECT_EQ(stored->score, 12);
  EXPECT_EQ(stored->blockDir, 1);
  Seconds(0.4f);
  EXPECT_FALSE(hub().StartScreen->activeSelf());
}

TEST_F(ResumeTest, AnEmptyDiamondListIsChosenAfreshAndACounterOfZeroTakesTheGoalsCount) {
  ContinueData run = ThreeBlocks();
  run.DiamondBlockList.clear();
  run.CoinBlockList = {5};
  run.blocksCounter = 0;
  ResumeFrom(ToJsonText(run));
  EXPECT_EQ(progress().blocksCounter(), progress().ConstBlock);
  EXPECT_EQ(progress().DiamondBlockList.size(),
            static_cast<size_t>(progress().ConstBlock / progress().DiamondDevider));
  EXPECT_EQ(progress().CoinBlockList.size(),
            static_cast<size_t>(progress().ConstBlock / progress().CoinsDevider));
}

TEST_F(ResumeTest, ARunLeftByBackAndExitIsResumedWhereItWas) {
  LoadGame();
  progress().ConstScore = 1000;  // no continue screen in between
  for (int i = 0; i < 3; ++i) JumpToNext();
  Seconds(1.3f);  // the last label has landed and the run is stored
  const std::vector<glm::vec3> chain = ChainPositions();
  const BlockDir dir = spawner().blockDir;
  const int score = progress().Score();
  const int toGo = progress().blocksCounter();
  hub().ClickToBack();
  hub().ClickToExit();
  Frames(2);
  ASSERT_TRUE(hub().StartScreen->activeSelf());
  ASSERT_TRUE(hub().continueBtn->gameObject().activeSelf());
  pointer_->Tap(hub().continueBtn->gameObject());
  Frames(2);
  ExpectSameChain(ChainPositions(), chain);
  EXPECT_EQ(spawner().blockDir, dir);
  EXPECT_EQ(progress().Score(), score);
  EXPECT_EQ(progress().blocksCounter(), toGo);
  JumpToNext();
  EXPECT_FALSE(player().fallen()) << "the resumed run plays on";
}

// Every launch that resumes a run starts the spawner's count of placed blocks again from 0,
// while the chain comes back whole: the chain, the scene and the stored snapshot must still
// hold no more blocks than a fresh course does.
TEST_F(ResumeTest, ARunResumedADozenTimesKeepsTheChainOfAFreshCourse) {
  const auto playSome = [&](int jumps) {
    // No goal is met and no segment ends in between. The segment's counter stays one past
    // the jumps, within what the game's data sets: a saved counter beyond its longest segment
    // is no run the game wrote, and its resume is refused.
    progress().ConstScore = 1000000;
    progress().ConstCoins = 1000000;
    progress().set_blocksCounter(jumps + 1);
    for (int i = 0; i < jumps; ++i) JumpToNext();
    Seconds(1.3f);  // the last label has landed and the run is stored
  };
  LoadGame();
  playSome(12);
  const size_t fresh = spawner().transform().childCount();
  ASSERT_EQ(fresh, BlockSpawner::kBlocksKept);
  for (int launch = 1; launch <= 12; ++launch) {
    SCOPED_TRACE(launch);
    hub().ClickToBack();
    hub().ClickToExit();
    Frames(2);
    ASSERT_TRUE(hub().continueBtn->gameObject().activeSelf());
    pointer_->Tap(hub().continueBtn->gameObject());
    Frames(2);
    EXPECT_EQ(spawner().transform().childCount(), fresh);
    playSome(3);
    ASSERT_FALSE(player().fallen());
    EXPECT_EQ(spawner().transform().childCount(), fresh);
    const auto stored = ParseContinueData(ConstantVariable::ContinueData());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->blockData.size(), fresh);
  }
}

// The saved run is replaced by the resumed run's own snapshot in one write: a kill at any
// moment of the resume leaves a run to resume.
TEST_F(ResumeTest, TheResumeReplacesTheSavedRunInOneWrite) {
  ConstantVariable::set_ContinueData(ToJsonText(ThreeBlocks()));
  ConstantVariable::needStartScreen = true;
  LoadGame();
  Frames(2);
  const uint64_t before = engine_->prefs().changes();
  pointer_->Tap(hub().continueBtn->gameObject());
  Frames(2);
  EXPECT_EQ(engine_->prefs().changes() - before, 1u);
  ASSERT_TRUE(ParseContinueData(ConstantVariable::ContinueData()));
}

// A snapshot written before the chain was kept to its length comes back as its newest blocks.
TEST_F(ResumeTest, ALongerSavedChainComesBackAsItsNewestBlocks) {
  ContinueData run = ThreeBlocks();
  run.blockData.clear();
  for (int i = 0; i < 30; ++i)
    run.blockData.push_back(BlockText(0, "0,0," + std::to_string(2 * i)));
  ResumeFrom(ToJsonText(run));
  const std::vector<glm::vec3> chain = ChainPositions();
  ASSERT_EQ(chain.size(), BlockSpawner::kBlocksKept);
  EXPECT_FLOAT_EQ(chain.front().z, 40.0f);
  EXPECT_FLOAT_EQ(chain.back().z, 58.0f);
  EXPECT_FLOAT_EQ(player().transform().position().z, 56.0f);
}

struct DamagedCase {
  const char* name;
  std::string text;
};

void PrintTo(const DamagedCase& c, std::ostream* out) {
  *out << c.name;
}

std::string With(const std::function<void(ContinueData&)>& change) {
  ContinueData run = ThreeBlocks();
  change(run);
  return ToJsonText(run);
}

std::string WithoutMember(const std::string& member) {
  engine::Json j = engine::Json::parse(ToJsonText(ThreeBlocks()));
  j.erase(member);
  return j.dump();
}

class DamagedSnapshotTest : public ResumeTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSnapshotTest, IsRefusedWholeAndANewRunStarts) {
  ConstantVariable::set_ContinueData(GetParam().text);
  ConstantVariable::needStartScreen = true;
  LoadGame();
  Seconds(0.6f);  // the first placed block has slid in
  const std::vector<glm::vec3> before = ChainPositions();
  pointer_->Tap(hub().continueBtn->gameObject());
  Frames(2);
  ExpectSameChain(ChainPositions(), before);  // nothing of it is applied
  EXPECT_EQ(ConstantVariable::ContinueData(), "");
  EXPECT_FALSE(hub().continueBtn->gameObject().activeSelf());
  EXPECT_TRUE(player().canJump) << "a new run starts";
  EXPECT_EQ(progress().Score(), 0);
  EXPECT_EQ(progress().blocksCounter(), progress().ConstBlock);
}

INSTANTIATE_TEST_SUITE_P(
    Snapshots, DamagedSnapshotTest,
    ::testing::Values(
        DamagedCase{"UnreadableJson", "{\"blockData\":[\"{\\\"id\\\":0"},
        DamagedCase{"NotAnObject", "[1,2,3]"},
        DamagedCase{"MissingBlockDir", WithoutMember("blockDir")},
        DamagedCase{"MissingCoinBlockList", WithoutMember("CoinBlockList")},
        DamagedCase{"ScoreAsText",
                    [] {
                      engine::Json j = engine::Json::parse(ToJsonText(ThreeBlocks()));
                      j["score"] = "12";
                      return j.dump();
                    }()},
        DamagedCase{"OneBlock", With([](ContinueData& r) { r.blockData.resize(1); })},
        DamagedCase{"NoBlocks", With([](ContinueData& r) { r.blockData.clear(); })},
        DamagedCase{"IdWithoutTemplate",
                    With([](ContinueData& r) { r.blockData[1] = BlockText(99, "0,0,2.5"); })},
        DamagedCase{"UnknownPickup",
                    With([](ContinueData& r) { r.blockData[2] = BlockText(2, "1,0,2", "Star"); })},
        DamagedCase{"TwoNumbers",
                    With([](ContinueData& r) { r.blockData[0] = BlockText(0, "0,0"); })},
        DamagedCase{"NotANumber",
                    With([](ContinueData& r) { r.blockData[0] = BlockText(0, "0,x,0"); })},
        DamagedCase{"Infinite",
                    With([](ContinueData& r) { r.blockData[0] = BlockText(0, "0,inf,0"); })},
        DamagedCase{"NaN", With([](ContinueData& r) { r.blockData[0] = BlockText(0, "nan,0,0"); })},
        DamagedCase{"BlockEntryNotARecord",
                    With([](ContinueData& r) { r.blockData[1] = "{\"id\":1}"; })},
        DamagedCase{"DirectionTwo", With([](ContinueData& r) { r.blockDir = 2; })},
        DamagedCase{"DirectionMinusOne", With([](ContinueData& r) { r.blockDir = -1; })},
        DamagedCase{"HugeCounter",
                    [] {
                      engine::Json j = engine::Json::parse(ToJsonText(ThreeBlocks()));
                      j["blocksCounter"] = 1e12;
                      return j.dump();
                    }()},
        DamagedCase{"InfiniteX",
                    With([](ContinueData& r) { r.blockData[1] = BlockText(3, "inf,0,2.5"); })},
        DamagedCase{"NaNZ",
                    With([](ContinueData& r) { r.blockData[2] = BlockText(2, "1,0,NaN"); })},
        DamagedCase{"CounterOfTwoToThe64Minus1",
                    [] {
                      engine::Json j = engine::Json::parse(ToJsonText(ThreeBlocks()));
                      j["score"] = 18446744073709551615ull;
                      return j.dump();
                    }()},
        DamagedCase{"TenThousandBlocks",
                    With([](ContinueData& r) {
                      r.blockData.assign(10000, BlockText(0, "0,0,0"));
                    })},
        DamagedCase{"ScoreAboveARun", With([](ContinueData& r) { r.score = 2147483647; })},
        DamagedCase{"CoinsBeyondASegment", With([](ContinueData& r) { r.coins = 1000000; })},
        DamagedCase{"NegativeDiamonds", With([](ContinueData& r) { r.diamond = -1; })},
        DamagedCase{"CounterBeyondEverySegment",
                    With([](ContinueData& r) { r.blocksCounter = 50000; })},
        DamagedCase{"ScheduleBeyondEverySegment",
                    With([](ContinueData& r) { r.CoinBlockList = {3, 90000}; })}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST(SnapshotCheckTest, SaysWhyASnapshotIsRefused) {
  const std::vector<int> ids{0, 1, 2, 3};
  EXPECT_TRUE(CheckSnapshot(ToJsonText(ThreeBlocks()), ids).run);
  const SnapshotCheck missing = CheckSnapshot(WithoutMember("coins"), ids);
  EXPECT_FALSE(missing.run);
  EXPECT_NE(missing.problem.find("\"coins\""), std::string::npos) << missing.problem;
  const SnapshotCheck unknown = CheckSnapshot(ToJsonText(ThreeBlocks()), {0, 1, 3});
  EXPECT_FALSE(unknown.run);
  EXPECT_NE(unknown.problem.find("id 2"), std::string::npos) << unknown.problem;
}

}  // namespace
}  // namespace tessaro::test

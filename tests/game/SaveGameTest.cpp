// The snapshot of a run in progress, as stored under "ContinueData".
#include <regex>

#include "engine/data/Json.h"
#include "game/core/Block.h"
#include "game/core/ContinueData.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

using SaveGameTest = GameFixture;

// Plays landings in a loaded scene and compares the stored snapshot text with the live chain and
// counters, then tests the record functions alone, with no scene. The text comes from
// ConstantVariable::ContinueData() and is unpacked in two steps: ParseContinueData reads the outer
// record, and ParseBlockData reads each entry of blockData, which is JSON text inside JSON. The
// scene tests must call LoadGame before they touch the player, the progress or the spawner. The
// later tests fill the records by hand and compare their text with literals or with what the
// engine's JSON writer gives.
TEST_F(SaveGameTest, TheSnapshotAfterAFewLandingsHoldsTheChainAndTheCounters) {
  LoadGame();
  progress().ConstScore = 1000;  // no continue screen in between
  for (int i = 0; i < 3; ++i) {
    JumpToNext();
    ASSERT_FALSE(player().fallen());
  }
  Seconds(1.3f);
  const std::string text = ConstantVariable::ContinueData();
  EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos);
  // A search backwards from position 0 can match only at position 0, so this asks whether the text
  // starts this way. The escaped quotes show that a block is stored as a text and not as a nested
  // object.
  EXPECT_EQ(text.rfind("{\"blockData\":[\"{\\\"id\\\":", 0), 0u) << text;
  // The pattern pins the order of the members as well as their form. A minus sign fails \d+,
  // blockDir must be 0 or 1, and either pickup list may be empty.
  const std::regex members(
      R"(^\{"blockData":\[.*\],"blockDir":[01],"score":\d+,"diamond":\d+,"coins":\d+,)"
      R"("blocksCounter":\d+,"DiamondBlockList":\[[\d,]*\],"CoinBlockList":\[[\d,]*\]\}$)");
  EXPECT_TRUE(std::regex_match(text, members)) << text;

  const auto run = ParseContinueData(text);
  ASSERT_TRUE(run);
  const engine::Transform& chain = spawner().transform();
  // Must stop the test on a mismatch, because the loop below uses the child index to index
  // blockData.
  ASSERT_EQ(run->blockData.size(), chain.childCount());
  for (size_t i = 0; i < chain.childCount(); ++i) {
    const auto block = ParseBlockData(run->blockData[i]);
    ASSERT_TRUE(block);
    engine::GameObject& child = chain.GetChild(i)->gameObject();
    EXPECT_EQ(block->id, child.GetComponent<Block>()->id);
    EXPECT_EQ(block->pos, ConstantVariable::Vecter3Tostring(child.transform().position()));
    // The last child is the newest block and may carry a pickup, so it is exempt. With five
    // children, indices 0 to 3 must name none and index 4 may name one.
    if (i + 1 < chain.childCount()) {
      EXPECT_EQ(block->DorC, "");
    }
  }
  EXPECT_EQ(run->blockDir, static_cast<int>(spawner().blockDir));
  EXPECT_EQ(run->score, progress().Score());
  // Three jumps at EasyScore points each, so an EasyScore of 2 would have to give 6. The 3 must
  // follow the loop count above.
  EXPECT_EQ(run->score, 3 * player().EasyScore);
  EXPECT_EQ(run->blocksCounter, progress().blocksCounter());
  EXPECT_EQ(run->DiamondBlockList, progress().DiamondBlockList);
  EXPECT_EQ(run->CoinBlockList, progress().CoinBlockList);
}

TEST_F(SaveGameTest, OnlyTheNewestBlocksRecordNamesAPickup) {
  LoadGame();
  progress().ConstScore = 1000;
  JumpToNext();
  ASSERT_FALSE(player().fallen());
  Seconds(1.3f);
  const engine::Transform& chain = spawner().transform();
  // With fewer than three blocks the oldest or the current one could also be the newest, and its
  // pickup would then rightly be recorded.
  ASSERT_GE(chain.childCount(), 3u);
  // Pickups on the oldest block and on the one stood on; the newest gets a coin.
  spawner().GenerateDiamond(*chain.GetChild(0), "Diamond");
  spawner().GenerateDiamond(spawner().CurrentBlock->transform(), "Diamond");
  spawner().GenerateDiamond(*chain.GetChild(chain.childCount() - 1), "Coin");
  // Saves anew on each call, so both comparisons below see the chain as it stands at that moment.
  // The names come back in child order, newest last.
  const auto dorc = [&] {
    player().SaveGame();
    const auto run = ParseContinueData(ConstantVariable::ContinueData());
    std::vector<std::string> names;
    for (const std::string& text : run->blockData) names.push_back(ParseBlockData(text)->DorC);
    return names;
  };
  std::vector<std::string> expected(chain.childCount(), "");
  expected.back() = "Coin";
  EXPECT_EQ(dorc(), expected);
  // A newest block without a pickup names none, whatever the older blocks carry.
  engine_->Destroy(
      *chain.GetChild(chain.childCount() - 1)->gameObject().GetComponent<Block>()->coinOrDia);
  // The next save is made a frame after the destruction, and the expectation holds for that state.
  Frames(1);
  expected.back() = "";
  EXPECT_EQ(dorc(), expected);
}

// Members left at their defaults are still written, as 0 or [], and the quotes of a block's text
// gain a backslash inside the run.
TEST(ContinueDataTest, RecordsAreCompactJsonInDeclarationOrder) {
  BlockData block{.id = 2, .pos = "1.5,-2,0", .DorC = "Coin"};
  EXPECT_EQ(ToJsonText(block), R"({"id":2,"pos":"1.5,-2,0","DorC":"Coin"})");
  ContinueData run;
  run.blockData = {ToJsonText(block)};
  run.blockDir = 1;
  run.score = 12;
  run.blocksCounter = 4;
  run.CoinBlockList = {3};
  EXPECT_EQ(ToJsonText(run),
            R"({"blockData":["{\"id\":2,\"pos\":\"1.5,-2,0\",\"DorC\":\"Coin\"}"],"blockDir":1,)"
            R"("score":12,"diamond":0,"coins":0,"blocksCounter":4,"DiamondBlockList":[],)"
            R"("CoinBlockList":[3]})");
  const auto back = ParseContinueData(ToJsonText(run));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->blockData, run.blockData);
  EXPECT_EQ(back->CoinBlockList, run.CoinBlockList);
}

// The snapshot is written by hand into a buffer it keeps; its text must stay what the JSON
// library writes and reads back, for every odd text a block's fields may hold.
TEST(ContinueDataTest, TheWrittenTextIsTheLibrarysOwnForOddTextsAndNumbers) {
  // The ids are the two ends of a 32-bit int; the lowest is a subtraction because 2147483648
  // itself does not fit an int. The texts mix quotes, a backslash, control characters and a
  // three-byte UTF-8 sequence. The explicit length 3 fixes how many bytes are taken.
  const BlockData blocks[] = {
      {.id = -2147483647 - 1, .pos = "", .DorC = ""},
      {.id = 2147483647, .pos = "say \"hi\"\\", .DorC = "tab\tnew\nline\r\b\f"},
      {.id = 0, .pos = std::string("\x01\x1f\x7f", 3), .DorC = "\xe9\x92\xbb"},
  };
  ContinueData run{.blockData = {},
                   .blockDir = 1,
                   .score = -5,
                   .diamond = 7,
                   .coins = 1000000,
                   .blocksCounter = 3,
                   .DiamondBlockList = {1, -2},
                   .CoinBlockList = {}};
  // Whole texts are compared, so the members are assigned in the order the writer must use. Each
  // block's text also goes into the run, where it is escaped a second time.
  for (const BlockData& block : blocks) {
    engine::Json j;
    j["id"] = block.id;
    j["pos"] = block.pos;
    j["DorC"] = block.DorC;
    EXPECT_EQ(ToJsonText(block), engine::ToCompactText(j));
    run.blockData.push_back(ToJsonText(block));
  }
  engine::Json j;
  j["blockData"] = run.blockData;
  j["blockDir"] = run.blockDir;
  j["score"] = run.score;
  j["diamond"] = run.diamond;
  j["coins"] = run.coins;
  j["blocksCounter"] = run.blocksCounter;
  j["DiamondBlockList"] = run.DiamondBlockList;
  j["CoinBlockList"] = engine::Json::array();
  EXPECT_EQ(ToJsonText(run), engine::ToCompactText(j));
  // Written onto the end of a buffer that already holds text, which stays.
  std::string out = "kept";
  AppendJsonText(run, out);
  EXPECT_EQ(out, "kept" + ToJsonText(run));
}

// Each text fails differently: nothing at all, no JSON, a list at the top, missing members, and a
// block given as a number instead of a text.
TEST(ContinueDataTest, TextThatIsNotASnapshotReadsAsNone) {
  for (const char* text : {"", "not json", "[]", R"({"blockData":[]})",
                           R"({"blockData":[1],"blockDir":0,"score":0,"diamond":0,"coins":0,)"
                           R"("blocksCounter":0,"DiamondBlockList":[],"CoinBlockList":[]})"}) {
    EXPECT_FALSE(ParseContinueData(text)) << text;
  }
  EXPECT_FALSE(ParseBlockData(R"({"id":"x","pos":"0,0,0","DorC":""})"));
}

}  // namespace
}  // namespace tessaro::test

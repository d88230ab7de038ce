// The saved run read in place for the resume, beside the JSON reading it must agree with: it
// never resumes what that reading refuses, never reads a run differently, and reads in place
// every snapshot the game writes.
#include <string>
#include <vector>

#include "game/core/ContinueData.h"
#include "game/flow/SnapshotCheck.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Reads each text twice, in place through SavedRunReader::Read and through JSON with
// CheckSnapshot, and checks which of the two accept it and that they agree on the run. Course and
// kThree supply sound snapshots, and Edited damages or varies kThree by one replacement. Each
// table entry pairs a text with its Outcome, which ExpectAgreement turns into one expectation per
// reading. A reader keeps its room between reads, so each text is tried on a fresh reader and on a
// used one.
const std::vector<int> kIds{0, 1, 2, 3};
// The number of blocks the readers here are built for. A course of 11 is read in place, while one
// of 12 is left to the JSON reading.
constexpr size_t kRoom = 11;

// Returns the block as JSON text, the form in which blockData holds it.
std::string Block(int id, const std::string& pos, const std::string& pickup = "") {
  return ToJsonText(BlockData{.id = id, .pos = pos, .DorC = pickup});
}

// Needs at least one block, since the last entry is overwritten through back(). Course(1) is
// therefore just the block with the coin, too short a run to resume, which the table uses as a
// refused case.
ContinueData Course(size_t blocks) {
  ContinueData run;
  for (size_t i = 0; i < blocks; ++i) {
    // The remainder keeps each id among the four in kIds however long the course is: block 5 gets
    // id 1 and the position "-12.34567,0.5,5".
    run.blockData.push_back(Block(static_cast<int>(i % 4), "-12.34567,0.5," + std::to_string(i)));
  }
  run.blockData.back() = Block(2, "-2.75,0,2.5", "Coin");
  run.blockDir = 1;
  run.score = 12;
  run.diamond = 2;
  run.coins = 3;
  run.blocksCounter = 4;
  run.DiamondBlockList = {2};
  run.CoinBlockList = {3, 1};
  return run;
}

// Three blocks, the newest with a coin.
const std::string kThree = [] {
  // Takes the counters and schedules from Course and replaces only the blocks. The edits in the
  // table look for exact fragments of this text, such as "score":12, [2] or the first block's
  // 0,0,0, so a change here can leave them with nothing to replace.
  ContinueData run = Course(3);
  run.blockData = {Block(0, "0,0,0"), Block(3, "0,0,2.5"), Block(2, "-2.75,0,2.5", "Coin")};
  return ToJsonText(run);
}();

// kThree with `from` replaced by `to` (the first time it occurs).
std::string Edited(const std::string& from, const std::string& to) {
  // Only the first occurrence changes, so the member order matters. "Coin" also begins the name
  // CoinBlockList, but blockData is written earlier, and replacing "Coin" by "Star" therefore
  // alters the third block's pickup and leaves the member name whole.
  std::string text = kThree;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // Without this guard a missing fragment would make replace throw std::out_of_range. As it is,
  // the expectation above reports the fragment and the text is returned unedited.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Compares the record as stored and also what was unpacked from it, the blocks and their
// positions, because a reader could keep the right texts and still take them apart differently.
void ExpectSameRun(const ResumableRun& got, const ResumableRun& want) {
  const ContinueData& a = got.record;
  const ContinueData& b = want.record;
  EXPECT_EQ(a.blockData, b.blockData);
  EXPECT_EQ(a.blockDir, b.blockDir);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.diamond, b.diamond);
  EXPECT_EQ(a.coins, b.coins);
  EXPECT_EQ(a.blocksCounter, b.blocksCounter);
  EXPECT_EQ(a.DiamondBlockList, b.DiamondBlockList);
  EXPECT_EQ(a.CoinBlockList, b.CoinBlockList);
  // The loop indexes both lists by the size of the first, so unequal sizes must end the comparison
  // here. The assertion leaves only this function; the calling test goes on.
  ASSERT_EQ(got.blocks.size(), want.blocks.size());
  for (size_t i = 0; i < got.blocks.size(); ++i) {
    EXPECT_EQ(got.blocks[i].id, want.blocks[i].id) << i;
    EXPECT_EQ(got.blocks[i].pos, want.blocks[i].pos) << i;
    EXPECT_EQ(got.blocks[i].DorC, want.blocks[i].DorC) << i;
  }
  EXPECT_EQ(got.positions, want.positions);
}

// There are three values for two readings because the fourth combination, accepted in place but
// refused by JSON, must not occur for any text.
enum class Outcome {
  InPlace,      // read in place, as JSON reads it
  ThroughJson,  // sound, but left to the JSON reading, which resumes it
  Refused,      // refused by both
};

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores, as GoogleTest requires.
struct Case {
  const char* name;
  std::string text;
  Outcome outcome;
};

// GoogleTest finds this through the argument's type and uses it to print the parameter. A failure
// then shows the short name instead of the raw members, whose text may hold NUL or broken UTF-8.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Both readings of `text` by one reader; the reader's room is whatever earlier reads left.
void ExpectAgreement(SavedRunReader& reader, const std::string& text, Outcome outcome) {
  // A null result covers both "left to JSON" and "refused"; only the JSON reading below tells the
  // two apart.
  const ResumableRun* inPlace = reader.Read(text, kIds);
  const SnapshotCheck json = CheckSnapshot(text, kIds);
  EXPECT_EQ(inPlace != nullptr, outcome == Outcome::InPlace);
  EXPECT_EQ(json.run.has_value(), outcome != Outcome::Refused) << json.problem;
  // The runs are compared only when both readings gave one. If just one did, an expectation above
  // has already failed or the outcome is ThroughJson.
  if (inPlace && json.run) ExpectSameRun(*inPlace, *json.run);
}

class SavedRunReaderTest : public ::testing::TestWithParam<Case> {};

TEST_P(SavedRunReaderTest, AgreesWithTheJsonReading) {
  SavedRunReader reader(kRoom);
  ExpectAgreement(reader, GetParam().text, GetParam().outcome);
  // Once more after a run was read into the room, and after a refusal.
  SavedRunReader used(kRoom);
  // Fills the whole room first, so leftovers would show. After these 11 blocks, kThree must come
  // back with 3 blocks and not with the older ones behind them.
  ASSERT_TRUE(used.Read(ToJsonText(Course(kRoom)), kIds));
  ExpectAgreement(used, GetParam().text, GetParam().outcome);
  // The same text again, now on whatever the previous call left. For a damaged text that is the
  // state after a read that was given up partway.
  ExpectAgreement(used, GetParam().text, GetParam().outcome);
}

// The entries go from accepted to refused, with a few NUL cases among the damaged ones that JSON
// still accepts. Several numbers are picked to expose silent wrapping: 4294967296 is 2^32 and
// 18446744073709551616 is 2^64, so cut to 32 bits both become 0, a known block id, while 2^64 - 1
// becomes -1. The same 2^64 is accepted in an extra member, where no int is needed. The lambda at
// the end makes each case's name the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Texts, SavedRunReaderTest,
    ::testing::Values(
        // What the game writes, and sound JSON it does not write.
        Case{"AsWritten", kThree, Outcome::InPlace},
        Case{"LongestCourse", ToJsonText(Course(kRoom)), Outcome::InPlace},
        Case{"Spaced",
             std::string(" {\n\t\"blockData\" : [ \"") +
                 R"({ \"id\" : 0 , \"pos\" : \"0,0,0\" , \"DorC\" : \"\" })" + "\",\"" +
                 R"({\"id\":1,\"pos\":\"0,0,2\",\"DorC\":\"Coin\"})" +
                 "\" ] , \"blockDir\" : 0 , \"score\" : 0 , \"diamond\" : 0 , \"coins\" : 0 , "
                 "\"blocksCounter\" : 0 , \"DiamondBlockList\" : [ ] , \"CoinBlockList\" : [ ] "
                 "}\r\n",
             Outcome::InPlace},
        Case{"MembersReordered",
             R"({"CoinBlockList":[],"DiamondBlockList":[5,6],"blocksCounter":0,"coins":0,)"
             R"("diamond":0,"score":-0,"blockDir":0,"blockData":[)"
             R"("{\"DorC\":\"\",\"pos\":\"1,2,3\",\"id\":3}","{\"pos\":\"+1, 2 ,3\",\"id\":0,)"
             R"(\"DorC\":\"Diamond\"}"]})",
             Outcome::InPlace},
        Case{"ExtraMembers",
             Edited("\"score\"",
                    R"("x":{"a":[1,-2.5e3,true,false,null,{}],"b":"\/\u00e9\ud83d)"
                    R"(\ude00"},"y":[[[]]],"z":1e308,"w":18446744073709551616,"score")"),
             Outcome::InPlace},
        Case{"ExtraMemberInABlock", Edited(R"(\"id\":0)", R"(\"more\":[1,{}],\"id\":0)"),
             Outcome::InPlace},
        Case{"EscapedNames", Edited("\"score\"", R"("sc\u006fr\u0065")"), Outcome::InPlace},
        Case{"EscapedPosition", Edited(R"(\"pos\":\"0,0,0\")", R"(\"pos\":\"0\\u002c0,\\u0030\")"),
             Outcome::InPlace},
        Case{"RawUtf8InAnExtraMember",
             Edited("\"score\"",
                    "\"n\":\"\xc3\xa9\xf0\x9f\x98\x80\","
                    "\"score\""),
             Outcome::InPlace},
        Case{"IntEdges", Edited("\"score\":12", R"("score":0,"x":2147483647,"y":-2147483648)"),
             Outcome::InPlace},
        Case{"ByteOrderMark", "\xef\xbb\xbf" + kThree, Outcome::ThroughJson},
        Case{"MemberTwice", Edited("\"score\":12", R"("score":1,"score":12)"),
             Outcome::ThroughJson},
        Case{"DeepExtraMember",
             Edited("\"score\"",
                    "\"d\":" + std::string(100, '[') + std::string(100, ']') + ",\"score\""),
             Outcome::ThroughJson},
        Case{"TinyExtraNumber", Edited("\"score\"", R"("t":1e-400,"score")"), Outcome::ThroughJson},
        Case{"LongerThanTheRoom", ToJsonText(Course(kRoom + 1)), Outcome::ThroughJson},
        // Damaged: truncated, wrong kinds, numbers beyond their range, broken escapes.
        Case{"Empty", "", Outcome::Refused},
        Case{"Truncated", kThree.substr(0, kThree.size() / 2), Outcome::Refused},
        Case{"LastBraceMissing", kThree.substr(0, kThree.size() - 1), Outcome::Refused},
        Case{"TrailingText", kThree + "x", Outcome::Refused},
        Case{"TwoRecords", kThree + kThree, Outcome::Refused},
        Case{"TrailingComma", Edited("[2]", "[2,]"), Outcome::Refused},
        Case{"NotAnObject", "[" + kThree + "]", Outcome::Refused},
        Case{"MissingMember", Edited("\"coins\":3,", ""), Outcome::Refused},
        Case{"ScoreAsText", Edited("\"score\":12", R"("score":"12")"), Outcome::Refused},
        Case{"ScoreAsFraction", Edited("\"score\":12", R"("score":12.0)"), Outcome::Refused},
        Case{"ScoreWithExponent", Edited("\"score\":12", R"("score":1e1)"), Outcome::Refused},
        Case{"ScoreAboveInt", Edited("\"score\":12", R"("score":2147483648)"), Outcome::Refused},
        Case{"ScoreBelowInt", Edited("\"score\":12", R"("score":-2147483649)"), Outcome::Refused},
        Case{"ScoreOf2To64Minus1", Edited("\"score\":12", R"("score":18446744073709551615)"),
             Outcome::Refused},
        Case{"LeadingZero", Edited("\"score\":12", R"("score":012)"), Outcome::Refused},
        Case{"PlusSign", Edited("\"score\":12", R"("score":+12)"), Outcome::Refused},
        Case{"ScoreNull", Edited("\"score\":12", R"("score":null)"), Outcome::Refused},
        Case{"ExtraNumberBeyondADouble", Edited("\"score\"", R"("x":1e400,"score")"),
             Outcome::Refused},
        Case{"ExtraIntegerBeyondADouble",
             Edited("\"score\"", "\"x\":" + std::string(400, '9') + ",\"score\""),
             Outcome::Refused},
        Case{"FractionInASchedule", Edited("[2]", "[2.5]"), Outcome::Refused},
        Case{"TextInASchedule", Edited("[2]", R"(["2"])"), Outcome::Refused},
        Case{"BlockNotAText", Edited(R"("{\"id\":0)", R"({"id":0}, "{\"id\":0)"), Outcome::Refused},
        Case{"BlockIdAsText", Edited(R"(\"id\":0)", R"(\"id\":\"0\")"), Outcome::Refused},
        Case{"BlockIdBeyondInt", Edited(R"(\"id\":0)", R"(\"id\":4294967296)"), Outcome::Refused},
        Case{"BlockIdWrappingTo0", Edited(R"(\"id\":0)", R"(\"id\":18446744073709551616)"),
             Outcome::Refused},
        Case{"BlockWithoutPos", Edited(R"(\"pos\":\"0,0,0\",)", ""), Outcome::Refused},
        Case{"BlockTruncated", Edited(R"(\"DorC\":\"\"})", R"(\"DorC\":\"\")"), Outcome::Refused},
        Case{"BlockTrailingText", Edited(R"(\"DorC\":\"\"})", R"(\"DorC\":\"\"}x)"),
             Outcome::Refused},
        Case{"UnknownTemplate", Edited(R"(\"id\":0)", R"(\"id\":7)"), Outcome::Refused},
        Case{"UnknownPickup", Edited("Coin", "Star"), Outcome::Refused},
        Case{"PositionOfTwoNumbers", Edited("0,0,0", "0,0"), Outcome::Refused},
        Case{"InfinitePosition", Edited("0,0,0", "0,inf,0"), Outcome::Refused},
        // The JSON library reads a NUL as the end of the text.
        Case{"NulInABlock", Edited(R"(\"DorC\":\"\"})", R"(\"DorC\":\"\"}\u0000)"),
             Outcome::ThroughJson},
        Case{"NulInThePickup", Edited("Coin", R"(Coin\u0000)"), Outcome::Refused},
        Case{"RawNulAfterTheRecord", kThree + std::string(1, '\0'), Outcome::ThroughJson},
        Case{"LoneHighSurrogate", Edited("\"score\"", R"("\ud83d","score")"), Outcome::Refused},
        Case{"LoneLowSurrogate", Edited("\"score\"", R"("\ude00","score")"), Outcome::Refused},
        Case{"ShortEscape", Edited("\"score\"", R"("\u12","score")"), Outcome::Refused},
        Case{"UnknownEscape", Edited("\"score\"", R"("\x41","score")"), Outcome::Refused},
        Case{"RawControlCharacter", Edited("Coin", "Co\tin"), Outcome::Refused},
        Case{"OverlongUtf8", Edited("\"score\"", "\"\xc0\xaf\",\"score\""), Outcome::Refused},
        Case{"Utf8Surrogate", Edited("\"score\"", "\"\xed\xa0\x80\",\"score\""), Outcome::Refused},
        Case{"TruncatedUtf8", Edited("\"score\"", "\"\xe2\x82\",\"score\""), Outcome::Refused},
        Case{"DirectionTwo", Edited("\"blockDir\":1", "\"blockDir\":2"), Outcome::Refused},
        Case{"OneBlock", ToJsonText(Course(1)), Outcome::Refused},
        Case{"NegativeCoins", Edited("\"coins\":3", "\"coins\":-3"), Outcome::Refused},
        Case{"ScheduleBeyondASegment", Edited("[2]", "[20000]"), Outcome::Refused},
        Case{"Comment", Edited("\"score\"", "/* */\"score\""), Outcome::Refused},
        Case{"SingleQuotes", Edited("\"score\"", "'score'"), Outcome::Refused}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro::test

// The record's bytes: they give back what was written, and any other bytes are refused
// without a crash, a read past the end or an allocation the record did not earn.
#include "game/replay/RunRecord.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

RunRecord Sample() {
  RunRecord r;
  r.buildVersion = "0.1.0";
  r.dataVersion = "0123456789abcdef";
  r.runId = std::string(32, 'a');
  r.seed = 123456789;
  r.difficulty = 2;
  r.builtAsync = true;
  r.language = 1;
  r.needStartScreen = false;
  r.giveReward = true;
  r.store = {{.key = 0, .present = true, .number = 0, .text = "{\"score\":5}"},
             {.key = 3, .present = true, .number = -40, .text = ""},
             {.key = 4, .present = false, .number = 0, .text = ""}};
  r.runBeganStep = 3;
  r.stepCount = 5000;
  r.inputs = {{10, StepInput::Kind::Down, 270.5f, 480.25f},
              {70, StepInput::Kind::Move, 271.0f, 480.25f},
              {71, StepInput::Kind::Up, 271.0f, 480.25f},
              {900, StepInput::Kind::Back, 0, 0}};
  r.lengths = {{400, 2.5f}, {401, 0.02f}};
  r.adOutcomes = {AdOutcome::Nothing, AdOutcome::Video, AdOutcome::Interstitial};
  return r;
}

TEST(RunRecordTest, DecodingGivesBackWhatWasEncoded) {
  const RunRecord r = Sample();
  const DecodeResult d = DecodeRunRecord(EncodeRunRecord(r));
  ASSERT_TRUE(d.record) << d.error;
  const RunRecord& back = *d.record;
  EXPECT_EQ(back.runId, r.runId);
  EXPECT_EQ(back.seed, r.seed);
  EXPECT_EQ(back.difficulty, 2);
  EXPECT_TRUE(back.builtAsync);
  EXPECT_FALSE(back.needStartScreen);
  EXPECT_TRUE(back.giveReward);
  ASSERT_EQ(back.store.size(), 3u);
  EXPECT_EQ(back.store[0].text, "{\"score\":5}");
  EXPECT_EQ(back.store[1].number, -40);
  EXPECT_FALSE(back.store[2].present);
  ASSERT_EQ(back.inputs.size(), 4u);
  EXPECT_EQ(back.inputs[1].kind, StepInput::Kind::Move);
  EXPECT_EQ(back.inputs[2].step, 71u);
  EXPECT_EQ(back.inputs[0].x, 270.5f);
  EXPECT_EQ(back.inputs[3].kind, StepInput::Kind::Back);
  ASSERT_EQ(back.lengths.size(), 2u);
  EXPECT_EQ(back.lengths[0].seconds, 2.5f);
  EXPECT_EQ(back.adOutcomes, r.adOutcomes);
  // The standard steps and the two others.
  EXPECT_NEAR(back.SecondsFrom(0), 4998 / 60.0 + 2.52, 1e-4);
}

TEST(RunRecordTest, EncodingIntoUsedRoomGivesTheSameBytesAsAFreshEncoding) {
  // The room a game over encodes into held the stay's earlier, longer record.
  RunRecord shorter = Sample();
  shorter.runId = std::string(32, 'b');
  shorter.inputs.resize(1);
  shorter.adOutcomes.clear();
  std::string room;
  EncodeRunRecord(Sample(), room);
  EXPECT_EQ(room, EncodeRunRecord(Sample()));
  EncodeRunRecord(shorter, room);
  EXPECT_EQ(room, EncodeRunRecord(shorter));
  EXPECT_LT(room.size(), EncodeRunRecord(Sample()).size());
}

TEST(RunRecordTest, EveryTruncationAndEveryFlippedByteIsHandled) {
  const std::string bytes = EncodeRunRecord(Sample());
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(DecodeRunRecord(bytes.substr(0, n)).record) << "cut at " << n;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (const uint8_t flip : {0x01, 0x80, 0xff}) {
      std::string changed = bytes;
      changed[i] = static_cast<char>(changed[i] ^ flip);
      const DecodeResult d = DecodeRunRecord(changed);  // whatever it says, it says it safely
      if (d.record) {
        EXPECT_LE(d.record->stepCount, RunRecordLimits{}.maxSteps);
      } else {
        EXPECT_TRUE(d.error == "malformed" || d.error == "too_long");
      }
    }
  }
  EXPECT_FALSE(DecodeRunRecord(bytes + "x").record);
}

TEST(RunRecordTest, RecordsBeyondTheLimitsAreTooLong) {
  RunRecord huge = Sample();
  huge.stepCount = 100000000;  // 10^8 steps: 19 days of play
  EXPECT_EQ(DecodeRunRecord(EncodeRunRecord(huge)).error, "too_long");
  RunRecord inconsistent = Sample();
  inconsistent.inputs.push_back({inconsistent.stepCount, StepInput::Kind::Down, 1, 1});
  EXPECT_EQ(DecodeRunRecord(EncodeRunRecord(inconsistent)).error, "malformed");
  RunRecord noRun = Sample();
  noRun.runBeganStep = noRun.stepCount;
  EXPECT_EQ(DecodeRunRecord(EncodeRunRecord(noRun)).error, "malformed");
}

TEST(RunRecordTest, AStepDifferenceThatWouldWrapTheCountIsRefused) {
  // Two step lengths, the second 2^64 - 5 steps after the first: added without a check it wraps
  // to a step before the first, and the record no longer encodes to what was read.
  RunRecord two = Sample();
  two.lengths = {{1297, 1.0f}, {1298, 1.0f}};
  std::string bytes = EncodeRunRecord(two);
  // The second length's difference is the byte 0x01 before the bits of 1.0f: widen it.
  const size_t at = bytes.rfind(std::string("\x01\x80\x80\x80\xfc\x03", 6));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 1, "\xfb\xff\xff\xff\xff\xff\xff\xff\xff\x01");
  EXPECT_EQ(DecodeRunRecord(bytes).error, "malformed");
}

}  // namespace
}  // namespace tessaro::test

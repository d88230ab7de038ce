// The runs waiting for the score service: kept across launches, posted once, never lost to a
// network that is away, and bounded.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/data/Json.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/replay/RunOutbox.h"
#include "game/services/PlayerIdentity.h"
#include "game/services/ServiceQueue.h"
#include "tests/game/services/FakeHttpClient.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// The tests only compare urls with it; the fake client opens no connection.
constexpr const char* kAddress = "http://scores.test";

// The same n gives the same run id, and another n another run. The number is filled up with 'a' to
// 32 characters, which keeps the id lowercase hex as the outbox demands: for n = 1, thirty-one 'a'
// and a 1.
FinishedRun Played(int n, int64_t score = 100) {
  std::string id = std::to_string(n);
  id.insert(0, 32 - id.size(), 'a');
  // A record with every byte value, so the base64 of the post covers padding and high bytes.
  std::string record;
  // The length grows with n, and with it the padding: the 257 bytes of n = 1 leave two over after
  // groups of three, so their base64 ends in one '='.
  for (int i = 0; i < 256 + n; ++i) record += static_cast<char>(i & 0xff);
  return {id, 2, score, 1767000000 + n, record};
}

// The outboxes of a test share one file, queue, client and identity, so a second Launch finds what
// the first left. Time stands still except in Wait, and being signed in is a plain flag that a
// test may flip.
class RunOutboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.set_echo(false);
    log_.OpenFile(dir_.path() / "tessaro.log");
  }

  // A launch of the game: an outbox on the same file as the launches before.
  std::unique_ptr<RunOutbox> Launch(RunOutboxSettings settings = {}) {
    // The clock is handed over as a function, so an outbox already running sees now_ move.
    auto outbox = std::make_unique<RunOutbox>(
        dir_.path() / "outbox.db", log_, queue_, [this] { return now_; }, settings);
    outbox->set_accepting([this] { return signedIn_; });
    return outbox;
  }
  // Until this call an outbox has nowhere to post to and only gathers runs, which is what the
  // tests call offline. Connecting sends the first waiting item at once.
  void GoOnline(RunOutbox& outbox) { outbox.Connect(kAddress, http_, identity_); }
  // Time passes; whatever is due runs, and the answers it asked for arrive (a frame later).
  void Wait(double seconds) {
    // The clock moves before the queue is drained, so that work falling due in this step runs in
    // it. The first drain may send a request, whose answer the fake client puts in the same queue;
    // the second drain delivers it.
    now_ += seconds;
    queue_->Drain(now_);
    queue_->Drain(now_);
  }
  std::string LogText() const {
    std::ifstream in(dir_.path() / "tessaro.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Compares whole urls, so the starts sent to /v1/runs/start are not counted.
  size_t Posts() const {
    size_t posts = 0;
    for (const HttpRequest& r : http_->sent) posts += r.url == std::string(kAddress) + "/v1/runs";
    return posts;
  }

  // The order matters: members are built from top to bottom, and the client needs the queue, the
  // identity needs the preferences, and those need the folder and the log.
  TempDir dir_;
  engine::Log log_;
  std::shared_ptr<ServiceQueue> queue_ = std::make_shared<ServiceQueue>();
  std::shared_ptr<FakeHttpClient> http_ = std::make_shared<FakeHttpClient>(queue_);
  engine::PreferenceStore prefs_{dir_.path() / "preferences.db", log_};
  std::shared_ptr<PlayerIdentity> identity_ = std::make_shared<PlayerIdentity>(prefs_);
  double now_ = 0.0;
  bool signedIn_ = true;
};

TEST_F(RunOutboxTest, ARunPlayedOfflineIsPostedAtALaterLaunch) {
  const FinishedRun run = Played(1, 345);
  {
    // The block ends this outbox before the next one opens the file, as quitting the game would.
    auto offline = Launch();
    offline->RunEnded(run);
    Wait(60.0);
    ASSERT_EQ(offline->Waiting().size(), 1u);
  }
  auto later = Launch();
  ASSERT_EQ(later->Waiting().size(), 1u) << "the run did not outlive the launch";
  EXPECT_EQ(later->Waiting().front().record, run.record);
  http_->respond = [](const HttpRequest&) {
    return Reply(201, R"({"score":345,"rank":{"allTime":12,"today":3}})");
  };
  GoOnline(*later);
  ASSERT_EQ(http_->sent.size(), 1u);
  EXPECT_EQ(later->Waiting().size(), 1u) << "answered inside the call";
  // No time passes; this only lets the answer already in the queue arrive.
  Wait(0.0);
  const HttpRequest& post = http_->sent.front();
  EXPECT_EQ(post.method, "POST");
  const engine::Json body = engine::Json::parse(post.body);
  EXPECT_EQ(body["runId"], run.runId);
  EXPECT_EQ(body["score"], 345);
  EXPECT_EQ(body["difficulty"], 2);
  EXPECT_EQ(body["installId"], identity_->installId());
  EXPECT_EQ(body["token"], identity_->token());
  // Both sides use the same Base64, so this shows that the record is sent whole; the encoding
  // itself is checked in Base64Test.
  EXPECT_EQ(body["record"], Base64(run.record));
  EXPECT_TRUE(later->Waiting().empty());
  ASSERT_TRUE(later->lastPosted());
  EXPECT_EQ(later->lastPosted()->rankAllTime, 12);
  EXPECT_EQ(later->lastPosted()->rankToday, 3);
}

TEST_F(RunOutboxTest, ARunHandedInTwiceIsKeptAndPostedOnce) {
  auto outbox = Launch();
  outbox->RunEnded(Played(1));
  outbox->RunEnded(Played(1));
  EXPECT_EQ(outbox->Waiting().size(), 1u);
  GoOnline(*outbox);
  outbox->RunEnded(Played(1));  // while its post is on the way
  // One request, not two: a run on its way still counts as waiting, so its id is recognised.
  ASSERT_EQ(http_->unanswered(), 1u);
  http_->AnswerNext(Reply(201));
  Wait(0.0);
  EXPECT_TRUE(outbox->Waiting().empty());
  // Handed in again after the service took it: the service answers "already stored".
  outbox->RunEnded(Played(1));
  // Once taken, the run is forgotten, so handing it in again sends a second post. The 200 must
  // clear it just as a 201 does, or it would be sent for ever.
  ASSERT_EQ(http_->unanswered(), 1u);
  http_->AnswerNext(Reply(200));
  Wait(0.0);
  EXPECT_TRUE(outbox->Waiting().empty());
  EXPECT_EQ(Posts(), 2u);
}

TEST_F(RunOutboxTest, NoAnswerOrAServiceFaultKeepsTheRunAndWaitsLongerEachTime) {
  for (const int status : {0, 404, 429, 500, 503}) {
    SCOPED_TRACE(status);
    // The client outlives the pass, so its record of requests has to start empty for Posts to
    // count from zero.
    http_->sent.clear();
    auto outbox = Launch({.firstRetry = 10.0, .longestRetry = 1000.0});
    outbox->RunEnded(Played(status + 1));
    http_->respond = [status](const HttpRequest&) { return Reply(status); };
    GoOnline(*outbox);
    Wait(0.0);
    ASSERT_EQ(Posts(), 1u);
    // The first wait is 10 seconds, give or take a spread. Nothing may go by 7.9, and the post
    // must have gone by 7.9 + 4.2 = 12.1, which leaves room for a fifth either way (8 to 12).
    Wait(7.9);  // within the first wait, however it is spread
    EXPECT_EQ(Posts(), 1u);
    Wait(4.2);
    EXPECT_EQ(Posts(), 2u);
    // Doubled to 20, a fifth either way gives 16 to 24: nothing by 15.9, and the post by 15.9 +
    // 8.2 = 24.1.
    Wait(15.9);  // the second wait is twice as long
    EXPECT_EQ(Posts(), 2u);
    Wait(8.2);
    EXPECT_EQ(Posts(), 3u);
    EXPECT_EQ(outbox->Waiting().size(), 1u);
    http_->respond = [](const HttpRequest&) { return Reply(201); };
    // Doubled once more the wait would be 40, so 100 seconds are ample even with the spread.
    Wait(100.0);
    EXPECT_TRUE(outbox->Waiting().empty());
  }
}

TEST_F(RunOutboxTest, ARunTheServiceRefusesForGoodLeavesAndTheNextOneGoes) {
  for (const char* code :
       {"bad_json", "bad_token", "replayed_twice", "too_large", "score_mismatch", "slow_clock"}) {
    SCOPED_TRACE(code);
    const std::string c = code;
    // The codes with no line of their own, score_mismatch and slow_clock, come with 422.
    const int status = c == "bad_json"         ? 400
                       : c == "bad_token"      ? 401
                       : c == "replayed_twice" ? 409
                       : c == "too_large"      ? 413
                                               : 422;
    auto outbox = Launch();
    outbox->RunEnded(Played(1));
    outbox->RunEnded(Played(2));
    // Both runs go to the same url, so the body has to tell which one is asking.
    http_->respond = [&](const HttpRequest& r) {
      const bool first = engine::Json::parse(r.body)["runId"] == Played(1).runId;
      return first ? Reply(status, R"({"error":")" + c + R"(","reason":"no"})") : Reply(201);
    };
    GoOnline(*outbox);
    // Two rounds, as the second run goes only after the first has been refused, and then needs an
    // answer of its own.
    Wait(0.0);
    Wait(0.0);
    EXPECT_TRUE(outbox->Waiting().empty());
    // The log file runs on through the passes, but no code comes twice, so a match belongs to this
    // pass.
    EXPECT_NE(LogText().find(c), std::string::npos);
  }
}

TEST_F(RunOutboxTest, AFullOutboxMakesRoomByItsLowestScore) {
  auto outbox = Launch({.maxRuns = 3});
  const int64_t scores[] = {50, 10, 40, 30, 20};
  for (int i = 0; i < 5; ++i) outbox->RunEnded(Played(i, scores[i]));
  std::vector<int64_t> kept;
  for (const FinishedRun& run : outbox->Waiting()) kept.push_back(run.score);
  // 50, 10 and 40 fill the outbox. The 30 pushes out the 10, and the 20 is then the lowest itself
  // and is not kept. The rest stay in the order they came, not sorted by score.
  EXPECT_EQ(kept, (std::vector<int64_t>{50, 40, 30}));
  EXPECT_NE(LogText().find("dropped run"), std::string::npos);
}

TEST_F(RunOutboxTest, RunsThatCannotBeRealOrEndSignedOutAreNotKept) {
  auto outbox = Launch({.maxRecordBytes = 1024});
  // Each of these runs is sound but for one thing, so each rule has to catch its own: the length
  // of the id, its letters, the difficulty, an empty record and one above the limit of 1024 bytes.
  FinishedRun shortId = Played(1);
  shortId.runId = "abc";
  FinishedRun upperCase = Played(2);
  upperCase.runId[0] = 'A';
  FinishedRun noDifficulty = Played(3);
  noDifficulty.difficulty = 0;
  FinishedRun noRecord = Played(4);
  noRecord.record.clear();
  FinishedRun hugeRecord = Played(5);
  hugeRecord.record.assign(2048, 'x');
  for (const FinishedRun& run : {shortId, upperCase, noDifficulty, noRecord, hugeRecord}) {
    outbox->RunEnded(run);
  }
  signedIn_ = false;
  // Nothing is wrong with this run; only being signed out keeps it from being stored.
  outbox->RunEnded(Played(6));
  EXPECT_TRUE(outbox->Waiting().empty());
}

TEST_F(RunOutboxTest, AStartGoesAheadOfItsRunAndWaitsUntilTheServiceTakesIt) {
  const std::string start = std::string(kAddress) + "/v1/runs/start";
  auto outbox = Launch({.firstRetry = 4.0});
  outbox->RunBegan(Played(1).runId, 2);  // offline: it waits
  outbox->RunBegan(Played(1).runId, 2);
  EXPECT_TRUE(http_->sent.empty());
  EXPECT_EQ(outbox->startsWaiting(), 1u);
  outbox->RunEnded(Played(1));
  http_->respond = [](const HttpRequest&) { return Reply(0); };  // the network is not back
  GoOnline(*outbox);
  Wait(0.0);
  // The run is ready too, but while its start is unanswered it is held back.
  ASSERT_EQ(http_->sent.size(), 1u);
  EXPECT_EQ(http_->sent[0].url, start);
  EXPECT_EQ(Posts(), 0u) << "the run went before its start";
  http_->respond = [&](const HttpRequest& r) { return Reply(r.url == start ? 202 : 201); };
  // The first retry is due after about 4 seconds, so 5 cover it with its spread. The start is
  // taken in this round, which lets the run follow.
  Wait(5.0);  // still on time
  Wait(0.0);
  // The start that failed, the same start again, then the run.
  ASSERT_EQ(http_->sent.size(), 3u);
  EXPECT_EQ(http_->sent[1].url, start);
  EXPECT_EQ(http_->sent[2].url, std::string(kAddress) + "/v1/runs");
  const engine::Json body = engine::Json::parse(http_->sent[1].body);
  EXPECT_EQ(body["runId"], Played(1).runId);
  EXPECT_EQ(body["difficulty"], 2);
  EXPECT_EQ(body["token"], identity_->token());
  EXPECT_EQ(outbox->startsWaiting(), 0u);
  EXPECT_TRUE(outbox->Waiting().empty());
  // Signed out, a run begins unannounced, as its end is not posted.
  signedIn_ = false;
  outbox->RunBegan(Played(2).runId, 2);
  EXPECT_EQ(outbox->startsWaiting(), 0u);
}

TEST_F(RunOutboxTest, AStartThatCannotGoOutInTimeIsDroppedAndItsRunStillPosted) {
  const std::string runs = std::string(kAddress) + "/v1/runs";
  auto outbox = Launch();
  outbox->RunBegan(Played(1).runId, 2);  // offline
  // Long enough for the start to be out of date, unlike the 5 seconds in the test before.
  Wait(30.0);
  outbox->RunEnded(Played(1));
  // Announced now, the start would make the service refuse the run as played on a slow clock.
  http_->respond = [&](const HttpRequest& r) {
    return r.url == runs
               ? Reply(201, R"({"score":100,"ranked":false,"rank":{"allTime":null,"today":null}})")
               : Reply(202, R"({"startedAt":1})");
  };
  GoOnline(*outbox);
  Wait(0.0);
  ASSERT_EQ(http_->sent.size(), 1u);
  EXPECT_EQ(http_->sent[0].url, runs);
  EXPECT_EQ(outbox->startsWaiting(), 0u);
  EXPECT_TRUE(outbox->Waiting().empty());
  ASSERT_TRUE(outbox->lastPosted());
  // A 201 with "ranked" false still counts as posted: the run leaves the outbox, and its null
  // ranks become empty values instead of zeros.
  EXPECT_FALSE(outbox->lastPosted()->ranked);
  EXPECT_EQ(outbox->lastPosted()->rankAllTime, std::nullopt);
  EXPECT_NE(LogText().find("not ranked"), std::string::npos);
}

TEST_F(RunOutboxTest, StartsBeyondTheBoundForgetTheOldestAndTheRestGoOutInOrder) {
  const std::string start = std::string(kAddress) + "/v1/runs/start";
  auto outbox = Launch({.maxStarts = 3});
  for (int n = 1; n <= 5; ++n) outbox->RunBegan(Played(n).runId, 2);  // offline
  outbox->RunBegan(Played(4).runId, 2);                               // still waiting: not again
  outbox->RunBegan(Played(1).runId, 2);  // forgotten, so it waits again, as the newest
  // After five starts 3, 4 and 5 wait. The repeated 4 changes nothing, and the returning 1 pushes
  // out 3, which leaves 4, 5, 1.
  EXPECT_EQ(outbox->startsWaiting(), 3u);
  http_->respond = [](const HttpRequest&) { return Reply(202); };
  GoOnline(*outbox);
  // One start goes at a time, so three need several rounds; the fourth is to spare.
  for (int i = 0; i < 4; ++i) Wait(0.0);
  std::vector<std::string> announced;
  for (const HttpRequest& r : http_->sent) {
    if (r.url == start) announced.push_back(engine::Json::parse(r.body)["runId"]);
  }
  EXPECT_EQ(announced,
            (std::vector<std::string>{Played(4).runId, Played(5).runId, Played(1).runId}));
  EXPECT_EQ(outbox->startsWaiting(), 0u);
  // The queue keeps working once it has gone round.
  outbox->RunBegan(Played(6).runId, 1);
  Wait(0.0);
  ASSERT_FALSE(http_->sent.empty());
  EXPECT_EQ(engine::Json::parse(http_->sent.back().body)["runId"], Played(6).runId);
  // The earlier starts all had difficulty 2, so a 1 shows that nothing of an old entry was sent.
  EXPECT_EQ(engine::Json::parse(http_->sent.back().body)["difficulty"], 1);
}

TEST(Base64Test, EncodesAsTheStandardAlphabetWithPadding) {
  // One byte over gives two '=', two bytes give one, three give none. The last case has a zero
  // byte, so its length is given; otherwise the string would end before it.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(bytes), text) << text;
}

}  // namespace
}  // namespace tessaro::test

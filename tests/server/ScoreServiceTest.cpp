// The score service: a run is stored only when its replay gives the claimed score, and every
// bad post is refused with its reason while the board stays as it was. The same cases run on
// SQLite and, when TESSARO_TEST_POSTGRES names a database, on PostgreSQL.
#include "server/ScoreService.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/replay/RunOutbox.h"
#include "game/replay/RunRecord.h"
#include "server/Sql.h"
#include "tests/support/RecordedRuns.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

using nlohmann::json;
using server::HttpRequest;
using server::HttpResponse;

const std::string kInstall = "install-one";
const std::string kToken = "0123456789abcdef0123";

// Two runs the bot played, shared by every case (playing is the slow part).
const std::vector<FinishedRun>& Runs() {
  // Played at the first call and kept for the whole process, so the SQLite and PostgreSQL rounds
  // post the very same bytes. Cases copy what they want to change.
  static const std::vector<FinishedRun> runs = PlayRuns(21, 2, GameDifficulty::MEDIUM);
  return runs;
}

// Drives a real ScoreService over a real store, handing requests straight to Handle with no socket
// between. RunBody builds a post from a recorded run, Call sends it, and PlayAndPost does the full
// round of announcing, waiting and posting. Time stands still unless a case moves now_, so waits
// cost nothing and the clock checks and rate limits come out the same on every machine.
class ScoreServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  // A PostgreSQL database outlives the case, so tables left by an earlier one are dropped before
  // Open; the SQLite file lies in the case's own dir_. The skip returns before a store is opened,
  // and gtest then leaves out the case's body.
  void SetUp() override {
    if (GetParam() == "postgres") {
      const char* connection = std::getenv("TESSARO_TEST_POSTGRES");
      if (!connection || !*connection) GTEST_SKIP() << "TESSARO_TEST_POSTGRES names no database";
      Connect()->Run("DROP TABLE IF EXISTS players, starts, runs, bests, score_counts");
    }
    Open();
    ASSERT_GE(Runs().size(), 2u);
  }

  std::unique_ptr<server::SqlConnection> Connect() {
    if (GetParam() == "postgres")
      return server::ConnectPostgres(std::getenv("TESSARO_TEST_POSTGRES"));
    return server::ConnectSqlite(sqliteFile());
  }
  void Open() {
    // The service was built on *store_, so it goes first, and the old store is closed before
    // another opens the same database. Calling Open again therefore acts as a restart over kept
    // data.
    service_.reset();
    store_.reset();
    store_ = GetParam() == "postgres"
                 ? server::OpenPostgresStore(std::getenv("TESSARO_TEST_POSTGRES"))
                 : server::OpenSqliteStore(sqliteFile());
    server::ServiceConfig config;
    config.dataFolder = kGameData;
    config.buildVersions = {TESSARO_VERSION};
    // Reads the member at each call, so moving now_ after Open moves the service's clock too.
    config.nowMs = [this] { return now_; };
    service_ = std::make_unique<server::ScoreService>(*store_, config);
  }
  std::string sqliteFile() const { return (dir_.path() / "scores.db").string(); }

  HttpResponse Call(const std::string& method, const std::string& path, const json& body = {},
                    std::map<std::string, std::string> query = {}) {
    return service_->Handle({method, path, std::move(query), body.is_null() ? "" : body.dump()});
  }
  static std::string Code(const HttpResponse& r) {
    // With exceptions off, a body that is no JSON parses to a discarded value, which is no object.
    // It gives "", as does an answer without an error, so a wrong answer fails the comparison
    // instead of throwing.
    const json body = json::parse(r.body, nullptr, false);
    return body.is_object() ? body.value("error", "") : "";
  }
  // The record travels as Base64 because its raw bytes need not be UTF-8, which JSON text has to
  // be.
  json RunBody(const FinishedRun& run, const std::string& token = kToken) {
    return {{"installId", kInstall},        {"token", token},     {"runId", run.runId},
            {"difficulty", run.difficulty}, {"score", run.score}, {"record", Base64(run.record)}};
  }
  // Announces the run, lets as much time pass as it took to play, and posts it.
  HttpResponse PlayAndPost(const FinishedRun& run, json body) {
    Call("POST", "/v1/runs/start",
         {{"installId", body["installId"]},
          {"token", body["token"]},
          {"runId", run.runId},
          {"difficulty", run.difficulty}});
    const auto record = DecodeRunRecord(run.record).record;
    // Game time since the run began, in milliseconds, with 2000 to spare: a run of 30 s moves the
    // clock by 32000 ms, so the post does not come in faster than the run was played.
    now_ += static_cast<int64_t>(record->SecondsFrom(record->runBeganStep) * 1000) + 2000;
    return Call("POST", "/v1/runs", body);
  }
  json Top() { return json::parse(Call("GET", "/v1/boards/medium/all").body)["entries"]; }

  // Members are destroyed in reverse order: the service before its store, and the store before the
  // folder that holds its file.
  TempDir dir_;
  int64_t now_ = 1767225600000;  // 2026-01-01, midday-free UTC
  std::unique_ptr<server::ScoreStore> store_;
  std::unique_ptr<server::ScoreService> service_;
};

TEST_P(ScoreServiceTest, AReplayedRunIsStoredRankedAndTakenOnceOnly) {
  const FinishedRun& run = Runs()[0];
  json body = RunBody(run);
  body["name"] = "  Ada 07 ";
  const HttpResponse posted = PlayAndPost(run, body);
  ASSERT_EQ(posted.status, 201) << posted.body;
  const json answer = json::parse(posted.body);
  EXPECT_EQ(answer["score"], run.score);
  EXPECT_EQ(answer["rank"]["allTime"], 1);
  EXPECT_EQ(answer["rank"]["today"], 1);
  EXPECT_EQ(Top(), json::parse(R"([{"rank":1,"name":"Ada 07","score":)" +
                               std::to_string(run.score) + "}]"));
  // Posted again (the outbox did not hear the answer): the same answer, nothing doubled.
  const HttpResponse again = Call("POST", "/v1/runs", body);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(json::parse(again.body)["rank"]["allTime"], 1);
  // The same run id with another run's record is a replay posted twice.
  json other = RunBody(Runs()[1]);
  // The record still carries its own run id and the score fits it, but the posted id is already
  // stored for other bytes, and that decides the answer.
  other["runId"] = run.runId;
  EXPECT_EQ(Code(Call("POST", "/v1/runs", other)), "replayed_twice");
  const json around = json::parse(
      Call("GET", "/v1/boards/medium/today/around", {}, {{"installId", kInstall}, {"span", "3"}})
          .body);
  EXPECT_EQ(around["rank"], 1);
  EXPECT_EQ(around["entries"][0]["you"], true);
}

TEST_P(ScoreServiceTest, BadPostsAreRefusedWithTheirReasonAndTheBoardStaysEmpty) {
  const FinishedRun& run = Runs()[0];
  const RunRecord record = *DecodeRunRecord(run.record).record;
  // Changes a copy of the decoded record and encodes it again, while the claimed score and run id
  // stay those of the real run. What gets refused is then the change, not damaged bytes.
  const auto reencoded = [&](auto change) {
    RunRecord r = record;
    change(r);
    json body = RunBody(run);
    body["record"] = Base64(EncodeRunRecord(r));
    return body;
  };
  struct Case {
    const char* what;
    json body;
    std::string code;
    int status;
  };
  json forged = RunBody(run);
  forged["score"] = run.score + 5;
  json truncated = RunBody(run);
  truncated["record"] = Base64(run.record.substr(0, run.record.size() / 2));
  json harder = RunBody(run);
  harder["difficulty"] = 3;
  const std::vector<Case> cases = {
      {"a forged score", forged, "score_mismatch", 422},
      {"another difficulty", harder, "score_mismatch", 422},
      {"a truncated record", truncated, "malformed_record", 422},
      {"presses moved", reencoded([](RunRecord& r) {
         for (StepInput& in : r.inputs) {
           // An input at or past stepCount would make the record malformed, and the case would not
           // reach the replay. With 5000 steps, a release at 4990 moves to 4999 and one at 4991
           // stays.
           if (in.kind == StepInput::Kind::Up && in.step + 9 < r.stepCount) in.step += 9;
         }
       }),
       "score_mismatch", 422},
      {"another data version", reencoded([](RunRecord& r) { r.dataVersion = "ffffffffffffffff"; }),
       "unknown_version", 422},
      {"another game version", reencoded([](RunRecord& r) { r.buildVersion = "0.0.1"; }),
       "unknown_version", 422},
      {"10^8 steps", reencoded([](RunRecord& r) { r.stepCount = 100000000; }), "too_long", 422},
      {"a wrong token", RunBody(run, "another-token-of-twenty"), "bad_token", 401},
  };
  // The run is announced by its player, so only the case's own fault refuses it.
  Call("POST", "/v1/runs/start",
       {{"installId", kInstall}, {"token", kToken}, {"runId", run.runId}, {"difficulty", 2}});
  // Without this wait a post could come back as slow_clock and hide the code its case is about.
  now_ += 3600 * 1000;
  for (const Case& c : cases) {
    const HttpResponse r = Call("POST", "/v1/runs", c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(Code(r), c.code) << c.what;
  }
  const HttpRequest notJson{"POST", "/v1/runs", {}, "{\"installId\": "};
  EXPECT_EQ(Code(service_->Handle(notJson)), "bad_json");
  // A mebibyte of spaces is no JSON either, so 413 shows that the size is judged before the text
  // is parsed.
  const HttpRequest huge{"POST", "/v1/runs", {}, std::string(1 << 20, ' ')};
  EXPECT_EQ(service_->Handle(huge).status, 413);
  EXPECT_TRUE(Top().empty());
}

TEST_P(ScoreServiceTest, AnOfflineRunIsKeptUnrankedAndOneFasterThanTheClockIsRefused) {
  // Never announced (played offline): proven by its replay and kept, but on no board, and no
  // announcement after the fact ranks it.
  const FinishedRun& offline = Runs()[1];
  const HttpResponse kept = Call("POST", "/v1/runs", RunBody(offline));
  ASSERT_EQ(kept.status, 201) << kept.body;
  const json unranked = json::parse(R"({"score":)" + std::to_string(offline.score) +
                                    R"(,"ranked":false,"rank":{"allTime":null,"today":null}})");
  EXPECT_EQ(json::parse(kept.body), unranked);
  Call("POST", "/v1/runs/start",
       {{"installId", kInstall}, {"token", kToken}, {"runId", offline.runId}, {"difficulty", 2}});
  // An hour after the announcement the clock is no reason to withhold a rank; what counts is that
  // the run was first stored unranked.
  now_ += 3600 * 1000;
  const HttpResponse again = Call("POST", "/v1/runs", RunBody(offline));
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(json::parse(again.body), unranked);
  // This run is not announced yet either. Its refusal must leave nothing stored, since the same
  // run id is announced and posted below and has to be judged by the clock there.
  json forged = RunBody(Runs()[0]);
  forged["score"] = Runs()[0].score + 1;
  EXPECT_EQ(Code(Call("POST", "/v1/runs", forged)), "score_mismatch") << "the replay still rules";
  EXPECT_TRUE(Top().empty());
  EXPECT_EQ(
      json::parse(
          Call("GET", "/v1/boards/medium/all/around", {}, {{"installId", kInstall}}).body)["rank"],
      nullptr);

  // Announced, then posted after a tenth of its game time: a clock running slow.
  const FinishedRun& run = Runs()[0];
  Call("POST", "/v1/runs/start",
       {{"installId", kInstall}, {"token", kToken}, {"runId", run.runId}, {"difficulty", 2}});
  const auto record = DecodeRunRecord(run.record).record;
  // Seconds times 100 instead of 1000: a run of 40 s gets 4000 ms between announcement and post.
  now_ += static_cast<int64_t>(record->SecondsFrom(record->runBeganStep) * 100);
  EXPECT_EQ(Code(Call("POST", "/v1/runs", RunBody(run))), "slow_clock");
  EXPECT_TRUE(Top().empty());
}

TEST_P(ScoreServiceTest, AStoreFromBeforeUnrankedRunsKeepsItsRunsOnTheBoards) {
  service_.reset();
  store_.reset();
  {
    // The store is closed before its table is replaced, and the braces close this connection
    // before Open connects again.
    auto db = Connect();
    db->Run("DROP TABLE runs");
    db->Run(
        "CREATE TABLE runs(run_id TEXT PRIMARY KEY, install_id TEXT NOT NULL, difficulty INTEGER "
        "NOT NULL, score BIGINT NOT NULL, day BIGINT NOT NULL, stored_ms BIGINT NOT NULL, "
        "record_hash TEXT NOT NULL)");
    // A row in a table without a ranked column: opening the store has to add the column and count
    // such rows as ranked.
    db->Run("INSERT INTO runs VALUES('" + std::string(32, 'a') + "', 'old', 2, 40, 1, 1, 'h')");
  }
  Open();
  ASSERT_TRUE(store_->FindRun(std::string(32, 'a')));
  EXPECT_TRUE(store_->FindRun(std::string(32, 'a'))->ranked);
  const HttpResponse kept = Call("POST", "/v1/runs", RunBody(Runs()[0]));
  ASSERT_EQ(kept.status, 201) << kept.body;
  // Posted unannounced, so the new row must hold false. A column that read true for every row
  // would pass the check above and fail here.
  EXPECT_FALSE(store_->FindRun(Runs()[0].runId)->ranked);
  Open();  // a second start finds the column there
  EXPECT_FALSE(store_->FindRun(Runs()[0].runId)->ranked);
}

TEST_P(ScoreServiceTest, AFloodFromOnePlayerIsHeldBackAndOthersGoOn) {
  int refused = 0;
  for (int i = 0; i < 60; ++i) {
    const HttpResponse r = Call("PUT", "/v1/players/name",
                                {{"installId", kInstall}, {"token", kToken}, {"name", "Flood"}});
    // The comparison adds 0 or 1. The clock does not move inside the loop, so nothing refills
    // between the requests.
    refused += r.status == 429;
  }
  EXPECT_GE(refused, 30);
  // Sent at the same moment with the same token, so the allowance that ran out has to belong to
  // the other install.
  EXPECT_EQ(Call("PUT", "/v1/players/name",
                 {{"installId", "install-two"}, {"token", kToken}, {"name", "Calm"}})
                .status,
            200);
  now_ += 60 * 1000;  // the bucket fills again
  EXPECT_EQ(Call("PUT", "/v1/players/name",
                 {{"installId", kInstall}, {"token", kToken}, {"name", "Later"}})
                .status,
            200);
}

TEST_P(ScoreServiceTest, NamesAreCheckedAndRanksShareTies) {
  const std::vector<std::pair<std::string, int>> names = {
      {"Ada", 200}, {"  trimmed  ", 200},        {"李小龙", 200},   {"a_b-c 9", 200},   {"", 422},
      {"   ", 422}, {std::string(17, 'x'), 422}, {"<script>", 422}, {"tab\there", 422},
  };
  // These names all come from one install while the clock stands still and so draw on one
  // allowance; a much longer list could get 429 instead of the status it expects.
  for (const auto& [name, status] : names) {
    EXPECT_EQ(
        Call("PUT", "/v1/players/name", {{"installId", "namer"}, {"token", kToken}, {"name", name}})
            .status,
        status)
        << name;
  }
  // Bytes that are no UTF-8 make no JSON text at all.
  const std::string raw =
      R"({"installId":"namer","token":")" + kToken + "\",\"name\":\"\xff\xfe\"}";
  // Written by hand because json::dump throws on bytes that are not UTF-8, so Call could not send
  // this.
  EXPECT_EQ(Code(service_->Handle({"PUT", "/v1/players/name", {}, raw})), "bad_json");
  // Fills the board behind medium/all directly, without posts or replays. A rank is one more than
  // the number of higher scores: both 80s get 1, 50 gets 3 and 10 gets 4.
  store_->BulkInsertBests({2, -1}, {{"p1", 50}, {"p2", 80}, {"p3", 80}, {"p4", 10}}, now_);
  const json top = Top();
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0]["rank"], 1);
  EXPECT_EQ(top[1]["rank"], 1);
  EXPECT_EQ(top[2]["rank"], 3);
  EXPECT_EQ(top[3]["rank"], 4);
  EXPECT_EQ(store_->Rank({2, -1}, "p1"), 3);
  EXPECT_EQ(store_->Rank({2, -1}, "nobody"), std::nullopt);
  const auto around = store_->Around({2, -1}, "p1", 1);
  ASSERT_EQ(around.size(), 3u);
  EXPECT_EQ(around[1].installId, "p1");
  EXPECT_EQ(Call("GET", "/v1/boards/medium/all", {}, {{"top", "101"}}).status, 400);
  EXPECT_EQ(Call("GET", "/v1/boards/impossible/all").status, 404);
}

// SetUp, Connect and Open compare the name with "postgres" alone, so any other name added here
// would run on SQLite.
INSTANTIATE_TEST_SUITE_P(Backends, ScoreServiceTest, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace tessaro::test

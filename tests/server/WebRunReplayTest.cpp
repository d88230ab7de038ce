// A run recorded in the browser build replays on the native server to the very score the page
// counted: the record's step lengths are the browser's own frame times, so every float the
// run's motion took is computed again by another compiler for another machine.
//
// The fixture (fixtures/web_run) is a run that tests/server/record_web_run.mjs played in
// headless Chromium and that the page posted to tessaro-server, beside the data it was played
// with. A change to the game that makes it replay otherwise changes what every recorded run
// proves: give the game a new version, then record the fixture again (make web, and
// `node tests/server/record_web_run.mjs build build-web tests/server/fixtures/web_run`).
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/replay/DataVersion.h"
#include "game/replay/RunRecord.h"
#include "game/verify/RunReplay.h"
#include "server/ScoreService.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

using nlohmann::json;

const std::filesystem::path kFixture =
    std::filesystem::path(TESSARO_SOURCE_DIR) / "tests/server/fixtures/web_run";

json Fixture() {
  std::ifstream in(kFixture / "run.json");
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

std::optional<RunRecord> RecordOf(const json& fixture) {
  const std::optional<std::string> bytes =
      server::DecodeBase64(fixture["record"].get<std::string>(), 256 * 1024);
  if (!bytes) return std::nullopt;
  return DecodeRunRecord(*bytes).record;
}

TEST(WebRunReplayTest, ARunRecordedInTheBrowserReplaysNativelyToItsExactScore) {
  const json fixture = Fixture();
  const std::optional<RunRecord> decoded = RecordOf(fixture);
  ASSERT_TRUE(decoded);
  const RunRecord& record = *decoded;
  EXPECT_EQ(record.dataVersion, DataVersion(kFixture / "data"));
  // Played at the browser's frame times, not at the fixed step of headless play.
  EXPECT_GT(record.lengths.size(), 100u);
  const ReplayOutcome outcome = ReplayRun(record, kFixture / "data");
  ASSERT_EQ(outcome.error, "");
  EXPECT_FALSE(outcome.resumed);
  EXPECT_EQ(outcome.difficulty, fixture["difficulty"].get<int>());
  EXPECT_EQ(outcome.score, fixture["score"].get<int64_t>());
  EXPECT_GT(outcome.score, 0) << "a run that scored proves more than one that did not";
}

TEST(WebRunReplayTest, TheServiceTakesTheBrowsersPostAsItCame) {
  const json fixture = Fixture();
  const std::optional<RunRecord> record = RecordOf(fixture);
  ASSERT_TRUE(record);
  TempDir dir;
  auto store = server::OpenSqliteStore((dir.path() / "scores.db").string());
  server::ServiceConfig config;
  config.dataFolder = kFixture / "data";
  // The version the page was built as, which a later version of the game may have left.
  config.buildVersions = {record->buildVersion};
  int64_t now = 1767225600000;
  config.nowMs = [&now] { return now; };
  server::ScoreService service(*store, config);
  const json start = {{"installId", "browser"},
                      {"token", "a-token-of-the-page-0123"},
                      {"runId", fixture["runId"]},
                      {"difficulty", fixture["difficulty"]}};
  ASSERT_EQ(service.Handle({"POST", "/v1/runs/start", {}, start.dump()}).status, 202);
  now += 3600 * 1000;
  json post = start;
  post["score"] = fixture["score"];
  post["record"] = fixture["record"];
  const server::HttpResponse answer = service.Handle({"POST", "/v1/runs", {}, post.dump()});
  ASSERT_EQ(answer.status, 201) << answer.body;
  EXPECT_EQ(json::parse(answer.body)["rank"]["allTime"], 1);
}

}  // namespace
}  // namespace tessaro::test

// The game's side of the world board against the real tessaro-server on loopback: a run the
// bot played goes through the outbox and the desktop's HTTP client, is replayed and stored, and
// the board the game reads shows it; the server hands out the page's files as well.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/base/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/services/HttpClient.h"
#include "game/services/PlayerIdentity.h"
#include "game/replay/RunOutbox.h"
#include "game/services/ServiceQueue.h"
#include "game/services/WorldBoard.h"
#include "tests/support/RecordedRuns.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

// tessaro-server in a child process with `args`; its first line names the port it took.
class Server {
 public:
  explicit Server(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    args.insert(args.begin(), {TESSARO_SERVER, "--port", "0"});
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(TESSARO_SERVER, argv.data());
      _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512] = {};
    if (lines && std::fgets(line, sizeof line, lines)) {
      std::sscanf(line, "tessaro-server on http://127.0.0.1:%d", &port_);
    }
    if (lines) std::fclose(lines);
  }
  ~Server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Drains the queue as frames do until `done` holds; false after a long while.
bool Until(ServiceQueue& queue, const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    queue.Drain(0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(WorldBoardClientTest, ARunThePlayerPlayedIsPostedReplayedAndShownOnTheBoard) {
  const std::vector<FinishedRun> runs = PlayRuns(11, 1, GameDifficulty::EASY);
  ASSERT_EQ(runs.size(), 1u);
  const FinishedRun& run = runs.front();
  TempDir dir;
  // The bot plays far faster than a player: the pace guard is given room for it.
  Server server({"--database", (dir.path() / "scores.db").string(), "--data", kGameData.string(),
                 "--pace-slack", "100000"});
  ASSERT_GT(server.port(), 0);

  engine::Log log;
  log.set_echo(false);
  auto queue = std::make_shared<ServiceQueue>();
  engine::PreferenceStore prefs("", log);
  auto identity = std::make_shared<PlayerIdentity>(prefs);
  ASSERT_TRUE(identity->SetName("Ada"));
  auto http = MakeHttpClient(queue);
  RunOutbox outbox(dir.path() / "outbox.db", log, queue, [] { return 0.0; });
  outbox.Connect(server.address(), http, identity);
  outbox.RunBegan(run.runId, run.difficulty);
  outbox.RunEnded(run);
  ASSERT_TRUE(Until(*queue, [&] { return !outbox.posting(); }));
  EXPECT_TRUE(outbox.Waiting().empty());
  ASSERT_TRUE(outbox.lastPosted());
  EXPECT_EQ(outbox.lastPosted()->rankAllTime, 1);
  EXPECT_EQ(outbox.lastPosted()->rankToday, 1);

  // Handed in again (a launch that did not hear the answer): stored once, answered as stored.
  outbox.RunEnded(run);
  ASSERT_TRUE(Until(*queue, [&] { return !outbox.posting(); }));
  EXPECT_TRUE(outbox.Waiting().empty());

  WorldBoard board(server.address(), http, identity);
  std::optional<WorldBoardView> seen;
  board.Fetch(run.difficulty, 5, [&](const WorldBoardView& view) { seen = view; });
  ASSERT_TRUE(Until(*queue, [&] { return seen.has_value(); }));
  ASSERT_EQ(seen->state, WorldBoardView::State::Ready);
  for (const WorldBoardPeriod* period : {&seen->today, &seen->allTime}) {
    ASSERT_EQ(period->top.size(), 1u);
    EXPECT_EQ(period->top[0].score, run.score);
    EXPECT_EQ(period->top[0].name, "Ada");
    EXPECT_TRUE(period->top[0].you);
    EXPECT_EQ(period->rank, 1);
  }
}

TEST(WorldBoardClientTest, TheServerHandsOutThePageWithItsBinariesCompressed) {
  TempDir dir;
  const fs::path web = dir.path() / "web";
  fs::create_directories(web);
  std::ofstream(web / "index.html") << "<!doctype html><title>Tessaro</title>";
  std::string wasm(64 * 1024, '\0');
  for (size_t i = 0; i < wasm.size(); ++i) wasm[i] = static_cast<char>(i % 7);
  std::ofstream(web / "tessaro.wasm", std::ios::binary) << wasm;
  // A fixed path under the test's own folder: nothing outside reaches the command.
  ASSERT_EQ(std::system(("gzip -9 -n -k " + (web / "tessaro.wasm").string()).c_str()), 0);
  Server server({"--database", (dir.path() / "scores.db").string(), "--data", kGameData.string(),
                 "--web", web.string()});
  ASSERT_GT(server.port(), 0);

  auto queue = std::make_shared<ServiceQueue>();
  auto http = MakeHttpClient(queue);
  std::vector<HttpResponse> answers;
  for (const char* path : {"/", "/tessaro.wasm", "/../scores.db", "/v1/health"}) {
    http->Send({"GET", server.address() + path, ""},
               [&](const HttpResponse& answer) { answers.push_back(answer); });
  }
  ASSERT_TRUE(Until(*queue, [&] { return answers.size() == 4; }));
  EXPECT_EQ(answers[0].status, 200);
  EXPECT_EQ(answers[0].body, "<!doctype html><title>Tessaro</title>");
  // libcurl asks for gzip and undoes it: the body must be the file, byte for byte.
  EXPECT_EQ(answers[1].status, 200);
  EXPECT_EQ(answers[1].body, wasm);
  EXPECT_EQ(answers[2].status, 404);
  EXPECT_EQ(answers[3].status, 200);
  // What went over the wire: the compressed copy, to a client that takes gzip.
  httplib::Client raw("127.0.0.1", server.port());
  raw.set_decompress(false);
  const auto packed = raw.Get("/tessaro.wasm", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
  EXPECT_LT(packed->body.size(), wasm.size() / 4);
}

}  // namespace
}  // namespace tessaro::test

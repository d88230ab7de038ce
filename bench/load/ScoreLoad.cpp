// A bounded load on tessaro-server over loopback: a fixed number of runs, each announced and
// then posted by its own player from a few client threads; then it stops. Every run the server
// acknowledged (201 or 200) is written to --acked, so that a check after a kill -9 and a
// restart can find each of them stored. A post that finds no server is tried again.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/RecordedRuns.h"
#include "game/replay/RunOutbox.h"
#include "game/replay/RunRecord.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

std::string RunId(std::mt19937_64& random) {
  char id[33];
  std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random()));
  return id;
}

struct Answer {
  int status = 0;
  std::string body;
};

// Posts until the server answers (it may be down for a restart).
Answer PostUntilAnswered(const std::string& host, int port, const std::string& path,
                         const std::string& body) {
  for (int attempt = 0; attempt < 600; ++attempt) {
    httplib::Client client(host, port);
    client.set_read_timeout(30, 0);
    if (const auto answer = client.Post(path, body, "application/json")) {
      return {answer->status, answer->body};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaro;
  std::string host = "127.0.0.1";
  int port = 8088;
  int posts = 500;
  int clients = 4;
  std::string acked = "acked.txt";
  std::string data = std::string(TESSARO_SOURCE_DIR) + "/data";
  CLI::App cli{"A bounded load of verified runs on tessaro-server"};
  cli.add_option("--host", host);
  cli.add_option("--port", port);
  cli.add_option("--posts", posts)->check(CLI::Range(1, 1000000));
  cli.add_option("--clients", clients)->check(CLI::Range(1, 64));
  cli.add_option("--acked", acked, "File of the run ids the server acknowledged");
  cli.add_option("--data", data);
  CLI11_PARSE(cli, argc, argv);

  // A handful of real runs, with the scores the game counted; each post is one of them
  // under a run id of its own, from a player of its own.
  std::vector<FinishedRun> runs;
  {
    test::TempDir dir;
    runs = app::PlayRecordedRuns(
        {.seed = 5, .runs = 8, .skill = 0.8f, .sceneData = data, .dataDir = dir.path()});
  }
  struct Post {
    std::string start;
    std::string run;
    std::string runId;
  };
  std::vector<Post> work;
  std::mt19937_64 random(std::random_device{}());
  for (int i = 0; i < posts; ++i) {
    const FinishedRun& played = runs[static_cast<size_t>(i) % runs.size()];
    RunRecord record = *DecodeRunRecord(played.record).record;
    record.runId = RunId(random);
    const std::string player = "load-" + record.runId.substr(0, 12);
    json start{{"installId", player},
               {"token", "token-" + player},
               {"runId", record.runId},
               {"difficulty", record.difficulty}};
    json run = start;
    run["score"] = played.score;
    run["record"] = Base64(EncodeRunRecord(record));
    work.push_back({start.dump(), run.dump(), record.runId});
  }

  for (const Post& p : work) PostUntilAnswered(host, port, "/v1/runs/start", p.start);

  std::ofstream out(acked, std::ios::app);
  std::mutex outMutex;
  std::atomic<size_t> next{0};
  std::atomic<int> stored{0}, refused{0};
  const auto begin = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      for (size_t i = next++; i < work.size(); i = next++) {
        const Answer answer = PostUntilAnswered(host, port, "/v1/runs", work[i].run);
        if (answer.status == 201 || answer.status == 200) {
          ++stored;
          std::lock_guard lock(outMutex);
          out << work[i].runId << '\n' << std::flush;
        } else {
          ++refused;
          std::fprintf(stderr, "run %s: %d %s\n", work[i].runId.c_str(), answer.status,
                       answer.body.c_str());
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("posts %d stored %d refused %d in %.2f s: %.1f verified posts/s\n", posts,
              stored.load(), refused.load(), seconds, stored.load() / seconds);
  return refused.load() == 0 ? 0 : 1;
}

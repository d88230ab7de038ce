// tessaro-server as a process on loopback: it answers over HTTP, refuses a body larger than it
// reads, cuts off a client that stalls, and keeps what it acknowledged through a kill -9.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// The server in a child process; its first line of output names the port it took.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& db) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      const std::string data = std::string(TESSARO_SOURCE_DIR) + "/data";
      execl(TESSARO_SERVER, TESSARO_SERVER, "--port", "0", "--database", db.c_str(), "--data",
            data.c_str(), "--client-timeout", "1", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512] = {};
    if (lines && std::fgets(line, sizeof line, lines))
      std::sscanf(line, "tessaro-server on http://127.0.0.1:%d", &port_);
    if (lines) std::fclose(lines);
  }
  ~ServerProcess() { Kill(SIGTERM); }
  void Kill(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(ServerProcessTest, AnswersOverHttpAndGuardsItsLimits) {
  TempDir dir;
  ServerProcess server(dir.path() / "scores.db");
  ASSERT_GT(server.port(), 0);
  httplib::Client client("127.0.0.1", server.port());
  const auto health = client.Get("/v1/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(nlohmann::json::parse(health->body)["ok"], true);

  const auto huge = client.Post("/v1/runs", std::string(2 << 20, 'x'), "application/json");
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  EXPECT_EQ(nlohmann::json::parse(huge->body)["error"], "too_large");

  // A client that sends half a request and stalls is cut off, and others are still served.
  const int stalled = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(stalled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string half = "POST /v1/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{";
  ASSERT_EQ(send(stalled, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
  timeval wait{.tv_sec = 5, .tv_usec = 0};
  setsockopt(stalled, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char byte;
  const auto start = std::chrono::steady_clock::now();
  recv(stalled, &byte, 1, 0);  // an answer or the close, not a wait without end
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  close(stalled);
  const auto after = client.Get("/v1/boards/easy/all?top=3");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
  EXPECT_EQ(after->body, R"({"entries":[]})");
}

TEST(ServerProcessTest, WhatWasAcknowledgedSurvivesAKill) {
  TempDir dir;
  const std::filesystem::path db = dir.path() / "scores.db";
  const std::string body = R"({"installId":"killed","token":"0123456789abcdefghij","name":"Kept"})";
  {
    ServerProcess server(db);
    httplib::Client client("127.0.0.1", server.port());
    const auto named = client.Put("/v1/players/name", body, "application/json");
    ASSERT_TRUE(named);
    ASSERT_EQ(named->status, 200);
    server.Kill(SIGKILL);
  }
  ServerProcess again(db);
  httplib::Client client("127.0.0.1", again.port());
  // The same install with another token: the stored token hash survived.
  const auto other = client.Put(
      "/v1/players/name", R"({"installId":"killed","token":"another-token-0000000","name":"X"})",
      "application/json");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 401);
}

}  // namespace
}  // namespace tessaro::test

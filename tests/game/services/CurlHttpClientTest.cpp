// The desktop's HTTP client against a one-shot server on loopback: answers come through the
// services' queue, and a service that is not there is an answer of its own (status 0).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/services/HttpClient.h"
#include "game/services/ServiceQueue.h"

namespace tessaro::test {
namespace {

// A listening socket on 127.0.0.1 at a port of the system's choosing.
class Loopback {
 public:
  Loopback() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback socket";
    }
    port_ = ntohs(address.sin_port);
  }
  ~Loopback() { Close(); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port() const { return port_; }

  // Takes one request and answers it with `reply`; answers the request's text.
  std::string AnswerOne(const std::string& reply) {
    const int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0) return "";
    std::string request;
    char buffer[4096];
    // Headers, then as many body bytes as Content-Length says.
    for (;;) {
      const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
      const size_t end = request.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      size_t length = 0;
      if (const size_t at = request.find("Content-Length: "); at != std::string::npos) {
        length = std::stoul(request.substr(at + 16));
      }
      if (request.size() >= end + 4 + length) break;
    }
    ::send(client, reply.data(), reply.size(), 0);
    ::close(client);
    return request;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Drains the queue, as the frames do, until the answer is in (or a long while has passed).
void AwaitAnswer(ServiceQueue& queue, const std::optional<HttpResponse>& got) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!got && std::chrono::steady_clock::now() < give_up) {
    queue.Drain(0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(CurlHttpClientTest, PostsTheBodyAndHandsTheAnswerToTheMainThreadThroughTheQueue) {
  auto queue = std::make_shared<ServiceQueue>();
  Loopback server;
  std::string request;
  std::thread serving([&] {
    request = server.AnswerOne(
        "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
        "Connection: close\r\n\r\n{\"rank\":3}\n");
  });
  std::optional<HttpResponse> got;
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id answeredOn;
  {
    auto http = MakeHttpClient(queue);
    http->Send({"POST", "http://127.0.0.1:" + std::to_string(server.port()) + "/v1/runs",
                R"({"runId":"x"})"},
               [&](const HttpResponse& answer) {
                 got = answer;
                 answeredOn = std::this_thread::get_id();
               });
    EXPECT_FALSE(got) << "answered inside Send";
    AwaitAnswer(*queue, got);
  }
  serving.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 201);
  EXPECT_EQ(got->body, "{\"rank\":3}\n");
  EXPECT_EQ(answeredOn, main);
  EXPECT_EQ(request.rfind("POST /v1/runs HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("Content-Type: application/json"), std::string::npos);
  EXPECT_NE(request.find(R"({"runId":"x"})"), std::string::npos);
}

TEST(CurlHttpClientTest, AServiceThatIsNotThereAnswersWithStatusZeroAndAReason) {
  auto queue = std::make_shared<ServiceQueue>();
  int port = 0;
  {
    Loopback closed;
    port = closed.port();
  }
  auto http = MakeHttpClient(queue);
  std::optional<HttpResponse> got;
  http->Send({"GET", "http://127.0.0.1:" + std::to_string(port) + "/v1/health", ""},
             [&](const HttpResponse& answer) { got = answer; });
  AwaitAnswer(*queue, got);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 0);
  EXPECT_FALSE(got->error.empty());
}

}  // namespace
}  // namespace tessaro::test

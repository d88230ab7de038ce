#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/services/HttpClient.h"
#include "game/services/ServiceQueue.h"

namespace tessaro::test {

// An answer of the service; status 0 is none at all (no network).
inline HttpResponse Reply(int status, std::string body = "{}") {
  return {status, std::move(body), status ? "" : "Could not connect to server"};
}

// The score service as the tests play it: every request is recorded; the answer comes from
// `respond` through the services' queue (so never inside Send), or, while `respond` is empty,
// waits until the test gives it with AnswerNext.
class FakeHttpClient final : public HttpClient {
 public:
  explicit FakeHttpClient(std::shared_ptr<ServiceQueue> queue) : queue_(std::move(queue)) {}

  std::function<HttpResponse(const HttpRequest&)> respond;
  std::vector<HttpRequest> sent;

  void Send(HttpRequest request, Done done) override {
    sent.push_back(request);
    if (respond) {
      queue_->Post([done, answer = respond(request)] { done(answer); });
    } else {
      waiting_.push_back(std::move(done));
    }
  }

  size_t unanswered() const { return waiting_.size(); }
  // Answers the oldest request still waiting, in the next drain of the queue.
  void AnswerNext(HttpResponse answer) {
    Done done = std::move(waiting_.front());
    waiting_.pop_front();
    queue_->Post([done = std::move(done), answer = std::move(answer)] { done(answer); });
  }

 private:
  std::shared_ptr<ServiceQueue> queue_;
  std::deque<Done> waiting_;
};

}  // namespace tessaro::test

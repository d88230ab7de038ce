// The browser's HTTP: the page's fetch (Emscripten's fetch API, linked with -sFETCH=1). Its
// callbacks already come on the main thread, between frames; they are passed through the
// services' queue all the same, so the game sees every answer inside a frame as on the desktop.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <array>
#include <cstring>
#include <memory>

#include "game/services/HttpClient.h"
#include "game/services/ServiceQueue.h"

namespace tessaro {

namespace {

constexpr unsigned kTimeoutMs = 20000;

// The page's origin ("https://example.org"), or "" when the page has none (a file).
// clang-format off
EM_JS(int, tessaro_page_origin, (char* out, int size), {
  var origin = (typeof location !== "undefined" && location.origin && location.origin !== "null")
                   ? location.origin : "";
  stringToUTF8(origin, out, size);
  return lengthBytesUTF8(origin);
});
// clang-format on

class FetchHttpClient final : public HttpClient {
 public:
  explicit FetchHttpClient(std::shared_ptr<ServiceQueue> queue) : queue_(std::move(queue)) {}

  void Send(HttpRequest request, Done done) override {
    // Owned by the fetch until one of its callbacks runs; the body stays alive with it.
    auto job = std::make_unique<Job>(Job{std::move(request), std::move(done), queue_});
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, job->request.method.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = kTimeoutMs;
    attr.requestHeaders = job->headers.data();
    if (job->request.method != "GET") {
      attr.requestData = job->request.body.data();
      attr.requestDataSize = job->request.body.size();
    }
    attr.userData = job.get();
    attr.onsuccess = Finished;
    attr.onerror = Finished;
    const std::string url = job->request.url;
    static_cast<void>(job.release());  // taken back by Finished
    emscripten_fetch(&attr, url.c_str());
  }

 private:
  struct Job {
    HttpRequest request;
    Done done;
    std::shared_ptr<ServiceQueue> queue;
    std::array<const char*, 5> headers{"Content-Type", "application/json", "Accept",
                                       "application/json", nullptr};
  };

  static void Finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<Job> job(static_cast<Job*>(fetch->userData));
    HttpResponse response;
    response.status = fetch->status;
    if (fetch->data && fetch->numBytes > 0) {
      response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    if (response.status == 0) response.error = "the page could not reach the service";
    emscripten_fetch_close(fetch);
    job->queue->Post([done = std::move(job->done), response = std::move(response)] {
      if (done) done(response);
    });
  }

  std::shared_ptr<ServiceQueue> queue_;
};

}  // namespace

std::shared_ptr<HttpClient> MakeHttpClient(std::shared_ptr<ServiceQueue> queue) {
  return std::make_shared<FetchHttpClient>(std::move(queue));
}

std::string DefaultScoreServiceAddress() {
  std::array<char, 512> origin{};
  const int length = tessaro_page_origin(origin.data(), static_cast<int>(origin.size()));
  if (length <= 0 || length >= static_cast<int>(origin.size())) return "";
  return std::string(origin.data(), static_cast<size_t>(length));
}

}  // namespace tessaro

#endif

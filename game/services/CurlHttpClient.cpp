// The desktop's HTTP: libcurl, on one worker thread, so a slow or absent network never holds up
// a frame. The browser build has its own client (FetchHttpClient.cpp).
#ifndef __EMSCRIPTEN__

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "game/services/HttpClient.h"
#include "game/services/ServiceQueue.h"

namespace tessaro {

namespace {

// The service answers with small JSON; anything larger is not its answer.
constexpr size_t kMaxAnswer = 1 << 20;
constexpr long kConnectSeconds = 5;
constexpr long kTotalSeconds = 20;

struct Transfer {
  std::string body;
  bool tooLarge = false;
  const std::atomic<bool>* stopping = nullptr;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer.body.size() + bytes > kMaxAnswer) {
    transfer.tooLarge = true;
    return 0;  // ends the transfer
  }
  transfer.body.append(data, bytes);
  return bytes;
}

// libcurl and the libraries it brings (TLS, Kerberos, LDAP, SSH and more) take about a tenth of
// the launch to load, and most launches never reach the score service: the library is loaded
// by the worker, with the first request.
struct Curl {
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <class F>
bool Find(void* library, const char* name, F& into) {
  into = reinterpret_cast<F>(dlsym(library, name));
  return into != nullptr;
}

// The library, started; null when it cannot be loaded or started. Loaded once per process
// (kept to its end), by whichever worker asks first.
const Curl* LoadedCurl() {
  static const Curl* const loaded = []() -> const Curl* {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Curl curl;
    decltype(&curl_global_init) globalInit = nullptr;
    const bool found = Find(library, "curl_global_init", globalInit) &&
                       Find(library, "curl_easy_init", curl.easy_init) &&
                       Find(library, "curl_easy_setopt", curl.easy_setopt) &&
                       Find(library, "curl_easy_perform", curl.easy_perform) &&
                       Find(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                       Find(library, "curl_easy_strerror", curl.easy_strerror) &&
                       Find(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                       Find(library, "curl_slist_append", curl.slist_append) &&
                       Find(library, "curl_slist_free_all", curl.slist_free_all);
    // The global set-up runs once, inside this initialisation, which no two threads run.
    if (!found || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &curl;
  }();
  return loaded;
}

// Called by libcurl while it works: a client that is going away cuts its transfer short.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(std::shared_ptr<ServiceQueue> queue) : queue_(std::move(queue)) {
    worker_ = std::thread([this] { Work(); });
  }

  ~CurlHttpClient() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }

  void Send(HttpRequest request, Done done) override {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back({std::move(request), std::move(done)});
    }
    wake_.notify_one();
  }

 private:
  struct Job {
    HttpRequest request;
    Done done;
  };

  void Work() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;  // the jobs left are dropped with the client, on the main thread
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      HttpResponse response = Perform(job.request);
      // The completion is run, and destroyed, on the main thread.
      queue_->Post([done = std::move(job.done), response = std::move(response)] {
        if (done) done(response);
      });
    }
  }

  HttpResponse Perform(const HttpRequest& request) const {
    HttpResponse response;
    const Curl* const lib = LoadedCurl();
    if (!lib) {
      response.error = "libcurl could not start";
      return response;
    }
    CURL* curl = lib->easy_init();
    if (!curl) {
      response.error = "libcurl could not start";
      return response;
    }
    Transfer transfer;
    transfer.stopping = &stopping_;
    curl_slist* headers = nullptr;
    headers = lib->slist_append(headers, "Accept: application/json");
    if (!request.body.empty())
      headers = lib->slist_append(headers, "Content-Type: application/json");
    lib->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method != "GET") {
      lib->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
    }
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Only the two schemes the address may have, and no redirect elsewhere.
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT, kTotalSeconds);
    lib->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode rc = lib->easy_perform(curl);
    if (rc == CURLE_OK) {
      long status = 0;
      lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<int>(status);
      response.body = std::move(transfer.body);
    } else {
      response.error = transfer.tooLarge ? "the answer was too large" : lib->easy_strerror(rc);
    }
    lib->slist_free_all(headers);
    lib->easy_cleanup(curl);
    return response;
  }

  std::shared_ptr<ServiceQueue> queue_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::atomic<bool> stopping_ = false;
  std::thread worker_;
};

}  // namespace

std::shared_ptr<HttpClient> MakeHttpClient(std::shared_ptr<ServiceQueue> queue) {
  return std::make_shared<CurlHttpClient>(std::move(queue));
}

std::string DefaultScoreServiceAddress() {
  return "";
}

}  // namespace tessaro

#endif

#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tessaro {

class ServiceQueue;

struct HttpRequest {
  std::string method;  // "GET", "POST" or "PUT"
  std::string url;     // http:// or https://, whole
  std::string body;    // JSON text; empty for a GET
};

struct HttpResponse {
  // 0 when no answer came (no network, refused, timed out, cut off): the post may be tried
  // again later. Otherwise the server's status, whatever it is.
  int status = 0;
  std::string body;
  std::string error;  // why there was no answer, for the log
};

// HTTP with JSON bodies, as the score service speaks it. Send never waits for the network: the
// answer comes later, on the main thread, from a drain of the services' queue, never inside
// Send itself.
class HttpClient {
 public:
  using Done = std::function<void(const HttpResponse& response)>;

  virtual ~HttpClient() = default;
  virtual void Send(HttpRequest request, Done done) = 0;
};

// The platform's client: libcurl on a worker thread on the desktop, the page's fetch in the
// browser. Its answers go through `queue`.
std::shared_ptr<HttpClient> MakeHttpClient(std::shared_ptr<ServiceQueue> queue);

// The address of the score service when none is configured: none on the desktop; in the
// browser, the page's own origin, since the page is served by the service itself.
std::string DefaultScoreServiceAddress();

}  // namespace tessaro

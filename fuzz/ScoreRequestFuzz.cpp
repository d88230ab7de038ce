// The score service's requests as they come off the network: any method, path, query and
// body get an answer with a status and a JSON body, never a crash; nothing refused is stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/ScoreService.h"
#include "server/ScoreStore.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaro::server;
  static std::unique_ptr<ScoreStore> store = OpenSqliteStore(":memory:");
  static ScoreService service = [] {
    ServiceConfig config;
    config.dataFolder = "data";
    config.buildVersions = {TESSARO_VERSION};
    config.nowMs = [] { return int64_t{1767225600000}; };
    config.rateBurst = 1e9;  // the fuzzer is one very busy player
    return ScoreService(*store, config);
  }();
  if (size < 1) return 0;
  // The first byte picks the call; the rest is the body, or the path's tail and a query.
  static const char* kCalls[][2] = {{"POST", "/v1/runs"},        {"POST", "/v1/runs/start"},
                                    {"PUT", "/v1/players/name"}, {"GET", "/v1/boards/"},
                                    {"GET", "/v1/health"},       {"DELETE", "/v1/runs"}};
  const auto& call = kCalls[data[0] % 6];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  HttpRequest request{call[0], call[1], {}, rest};
  if (std::string(call[1]) == "/v1/boards/") {
    const size_t cut = rest.find('?');
    request.path += rest.substr(0, cut);
    if (cut != std::string::npos) {
      request.query["top"] = rest.substr(cut + 1, 8);
      request.query["installId"] = rest.substr(cut + 1);
      request.query["span"] = rest.substr(cut + 1, 3);
    }
    request.body.clear();
  }
  const HttpResponse response = service.Handle(request);
  Require(response.status >= 200 && response.status < 600);
  const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  Require(body.is_object());
  if (response.status >= 400) Require(body.contains("error") && body.contains("reason"));
  return 0;
}

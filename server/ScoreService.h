#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "server/ScoreStore.h"

namespace tessaro::server {

struct HttpRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string body;  // JSON
};

struct ServiceConfig {
  std::filesystem::path dataFolder;     // the game's data, replayed with
  std::set<std::string> buildVersions;  // the game versions whose runs are taken
  size_t maxBodyBytes = 256 * 1024;
  // Longer runs (from their start, pauses included) are refused as too long; the steps a
  // replay takes are bounded by the record's own limits.
  double maxRunSeconds = 6 * 60 * 60;
  // A run's simulated time may exceed the time the service saw between its start and its
  // post by this factor plus this slack (network, a late announcement), no more.
  double slowClockFactor = 1.05;
  double slowClockSlackSeconds = 15.0;
  // Per player: this many posts (starts, runs, names) in a burst, refilled at this rate.
  double rateBurst = 20.0;
  double ratePerSecond = 0.5;
  std::function<int64_t()> nowMs;  // the wall clock, in ms since 1970 (UTC)
};

// The score service's API, apart from the HTTP server that carries it: each request is
// answered from its method, path, query and body alone.
class ScoreService {
 public:
  ScoreService(ScoreStore& store, ServiceConfig config);
  HttpResponse Handle(const HttpRequest& request);
  const std::string& dataVersion() const { return dataVersion_; }

 private:
  HttpResponse PostStart(const std::string& body);
  HttpResponse PostRun(const std::string& body);
  HttpResponse PutName(const std::string& body);
  HttpResponse GetBoard(const std::string& path, const std::map<std::string, std::string>& query);
  bool Allow(const std::string& installId);
  // The rate limit and the token, or the refusal; registers an install on its first call.
  std::optional<HttpResponse> Admit(const std::string& installId, const std::string& token,
                                    const std::optional<std::string>& name);

  ScoreStore& store_;
  ServiceConfig config_;
  std::string dataVersion_;
  std::mutex replayMutex_;  // the game's shared state allows one replay at a time
  std::mutex rateMutex_;
  struct Bucket {
    double tokens = 0;
    int64_t atMs = 0;
  };
  std::map<std::string, Bucket> buckets_;
};

// Names as players may choose them: 1 to 16 letters (any script), digits, spaces, '_' or '-',
// trimmed. None when `name` does not qualify.
std::optional<std::string> ValidName(const std::string& name);
std::string Sha256Hex(const std::string& bytes);
std::optional<std::string> DecodeBase64(const std::string& text, size_t maxBytes);

}  // namespace tessaro::server

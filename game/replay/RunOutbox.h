#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/replay/FinishedRun.h"
#include "game/services/TableFile.h"

namespace engine {
class Log;
}

namespace tessaro {

class HttpClient;
class PlayerIdentity;
class ServiceQueue;

struct RunOutboxSettings {
  size_t maxRuns = 100;  // runs kept at most; beyond it the lowest score goes
  // A record larger than this cannot be a real run; its base64 in a post stays within the
  // 256 KiB the service reads.
  size_t maxRecordBytes = 190 * 1024;
  size_t maxStarts = 20;  // starts waiting to be announced, at most
  // A start announced later than this after the run began would make the service refuse the
  // run as played on a slow clock; it is dropped, and the run is posted unannounced, to be kept
  // unranked.
  double announceWithin = 10.0;
  double firstRetry = 5.0;      // seconds after the first failed post
  double longestRetry = 600.0;  // the wait doubles up to this
};

// Where the service placed the last run it took.
struct PostedRun {
  std::string runId;
  int difficulty = 0;
  int64_t score = 0;
  std::optional<int64_t> rankAllTime;
  std::optional<int64_t> rankToday;
  bool ranked = true;  // false: kept by the service but on no board (its start went unannounced)
};

// The runs that wait to be posted to the score service, in a table of their own
// ("outbox.db" in the data folder), so a run played offline, or cut off by a closed game, is
// posted at a later launch. Posting is idempotent by run id: a run is kept once however often it
// is handed in, and the service answers a repeat post of a stored run as stored. A run leaves
// the outbox when the service acknowledges it, or when the service refuses it for good (a
// forged or malformed record never becomes good); no answer, a busy service or a server fault
// keep it, and the next try waits longer each time. One request is in flight at a time: the
// starts waiting to be announced first, then the runs, oldest first. The service ranks a run
// only when its start was announced as it began (it times the run from there): a start that
// could not be announced waits in memory, a few seconds at most, and goes ahead of everything
// else once the service answers again; a run whose start never went out is still posted, and
// the service keeps it, proven, but on no board.
//
// Runs are taken only while `accepting` says so (the player is signed in): a run ended signed
// out never reaches the board, as with any game-services platform.
class RunOutbox final : public RunSink {
 public:
  using Clock = std::function<double()>;  // the engine's unscaled seconds

  RunOutbox(const std::filesystem::path& file, engine::Log& log,
            std::shared_ptr<ServiceQueue> queue, Clock now, RunOutboxSettings settings = {});
  ~RunOutbox() override;

  // Where to post; an empty address keeps every run here (offline). Posts what waits.
  void Connect(std::string address, std::shared_ptr<HttpClient> http,
               std::shared_ptr<PlayerIdentity> identity);
  void set_accepting(std::function<bool()> accepting) { accepting_ = std::move(accepting); }

  void RunBegan(const std::string& runId, int difficulty) override;
  void RunEnded(const FinishedRun& run) override;

  // The runs waiting, oldest first.
  std::vector<FinishedRun> Waiting() const;
  const std::optional<PostedRun>& lastPosted() const { return lastPosted_; }
  bool posting() const { return inFlight_.has_value() || startInFlight_; }
  size_t startsWaiting() const { return starts_.size(); }

 private:
  void Pump();
  void Answered(const FinishedRun& run, int status, const std::string& body);
  void AnnounceStart();
  void StartAnswered(int status, const std::string& body);
  void Remove(const std::string& runId);
  void KeepWithinBound();
  void RetryLater();
  bool online() const { return http_ && !address_.empty(); }

  engine::Log& log_;
  TableFile file_;
  std::shared_ptr<ServiceQueue> queue_;
  Clock now_;
  RunOutboxSettings settings_;
  std::string address_;
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<PlayerIdentity> identity_;
  std::function<bool()> accepting_;
  struct Start {
    std::string runId;
    int difficulty = 0;
    double beganAt = 0.0;
  };
  // The starts waiting, oldest first, in slots made with the outbox (their ids' room too): a
  // run's start in play adds to it without going to the heap. A full queue forgets its oldest.
  class StartQueue {
   public:
    explicit StartQueue(size_t slots);
    bool Contains(std::string_view runId) const;
    void Push(std::string_view runId, int difficulty, double beganAt);
    const Start& front() const { return slots_[first_]; }
    void pop_front();
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

   private:
    std::vector<Start> slots_;
    size_t first_ = 0;
    size_t count_ = 0;
  };
  StartQueue starts_;
  bool startInFlight_ = false;
  std::optional<std::string> inFlight_;
  int failures_ = 0;
  double retryAt_ = 0.0;
  bool retryQueued_ = false;
  std::optional<PostedRun> lastPosted_;
  // Spreads the retries of many players over time; not the game's random source, which a
  // seed must drive alone.
  std::minstd_rand jitter_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Standard base64 with padding, as the service reads a record.
std::string Base64(std::string_view bytes);

}  // namespace tessaro

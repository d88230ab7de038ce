/*
 * Keeps finished runs in a SQLite table and the starts of begun runs in a ring in memory, and
 * sends both to the score service. Pump is the hub: new work, a new connection, a settled answer
 * and a due retry lead to it, and it picks one request to send, a start ahead of a run.
 * StartAnswered and Answered drop what the service took or refused for good and pump again; after
 * other answers the item stays and RetryLater sets the next try. A run's row goes once it is
 * settled, or when KeepWithinBound needs its place.
 */
#include "game/replay/RunOutbox.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/Json.h"
#include "game/services/HttpClient.h"
#include "game/services/PlayerIdentity.h"
#include "game/services/ServiceQueue.h"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// The table keeps SQLite's implicit rowid, which the queries below order by to find the oldest
// run; WITHOUT ROWID would break them. The primary key is what lets RunEnded ignore a run it
// already holds.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS runs ("
    " run_id TEXT PRIMARY KEY,"
    " difficulty INTEGER NOT NULL,"
    " score INTEGER NOT NULL,"
    " ended_at INTEGER NOT NULL,"
    " record BLOB NOT NULL)";
constexpr const char* kColumns[] = {"run_id", "difficulty", "score", "ended_at", "record"};
constexpr TableSchema kSchema{"runs", kCreate, kColumns, "Score service",
                              "runs wait in memory for this launch only"};

constexpr size_t kRunIdLength = 32;

bool IsRunId(std::string_view id) {
  return id.size() == kRunIdLength && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Refusals that no later try can turn into a stored score: a malformed body, a wrong token,
// a run stored with another record, a record too large, or one the replay rejected.
bool RefusedForGood(int status) {
  // Other failures are worth another try, such as 429, 503 or the 0 that stands for no HTTP
  // answer.
  return status == 400 || status == 401 || status == 409 || status == 413 || status == 422;
}

// The service's error code, when it is one (lowercase words and '_'): the log takes nothing
// else from an answer.
std::string ErrorCode(const std::string& body) {
  // With exceptions turned off, a body that is not JSON parses to a discarded value, which fails
  // is_object() and so gives no code.
  const engine::Json answer = engine::Json::parse(body, nullptr, false);
  if (!answer.is_object() || !answer.contains("error") || !answer["error"].is_string()) return "";
  const std::string code = answer["error"].get<std::string>();
  const bool plain = !code.empty() && code.size() <= 40 &&
                     std::all_of(code.begin(), code.end(),
                                 [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
  return plain ? code : "";
}

// contains() has to come before the const lookup, which needs the key to exist. A rank given as
// 3.5 or as text counts as absent.
std::optional<int64_t> RankIn(const engine::Json& rank, const char* period) {
  if (!rank.is_object() || !rank.contains(period)) return std::nullopt;
  const engine::Json& value = rank[period];
  if (!value.is_number_integer()) return std::nullopt;
  return value.get<int64_t>();
}

}  // namespace

// Three bytes become four characters of 6 bits each, and '=' fills up a short tail: "Man" gives
// TWFu, "Ma" gives TWE= and "M" gives TQ==.
std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size() because size() - 2 would wrap round for inputs shorter than two
  // bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t triple = static_cast<uint8_t>(bytes[i]) << 16 |
                            static_cast<uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(triple >> shift) & 0x3f];
  }
  const size_t left = bytes.size() - i;
  if (left > 0) {
    uint32_t triple = static_cast<uint8_t>(bytes[i]) << 16;
    if (left == 2) triple |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[(triple >> 18) & 0x3f];
    out += kAlphabet[(triple >> 12) & 0x3f];
    out += left == 2 ? kAlphabet[(triple >> 6) & 0x3f] : '=';
    out += '=';
  }
  return out;
}

// The clock has to share the queue's time scale, since RetryLater hands now_() + wait to PostAt.
RunOutbox::RunOutbox(const fs::path& file, engine::Log& log, std::shared_ptr<ServiceQueue> queue,
                     Clock now, RunOutboxSettings settings)
    : log_(log),
      file_(file, kSchema, log),
      queue_(std::move(queue)),
      now_(std::move(now)),
      settings_(settings),
      starts_(settings.maxStarts),
      jitter_(std::random_device{}()) {}

RunOutbox::~RunOutbox() = default;

RunOutbox::StartQueue::StartQueue(size_t slots) : slots_(slots) {
  // With room for an id made here, Push copies one into its slot without allocating.
  for (Start& start : slots_) start.runId.reserve(kRunIdLength);
}

bool RunOutbox::StartQueue::Contains(std::string_view runId) const {
  for (size_t i = 0; i < count_; ++i) {
    if (slots_[(first_ + i) % slots_.size()].runId == runId) return true;
  }
  return false;
}

// The new entry goes count_ places after the first, wrapping at the end: with 4 slots, first_ 3
// and count_ 2 it lands in slot (3 + 2) % 4 = 1. A full ring gives up its oldest entry, and a ring
// of no slots takes nothing, which also keeps the modulo from dividing by zero.
void RunOutbox::StartQueue::Push(std::string_view runId, int difficulty, double beganAt) {
  if (slots_.empty()) return;
  if (count_ == slots_.size()) pop_front();
  Start& start = slots_[(first_ + count_) % slots_.size()];
  start.runId.assign(runId);
  start.difficulty = difficulty;
  start.beganAt = beganAt;
  ++count_;
}

// Needs an entry to remove, as count_ is lowered unchecked. The slot's string keeps its room for a
// later Push.
void RunOutbox::StartQueue::pop_front() {
  first_ = (first_ + 1) % slots_.size();
  --count_;
}

void RunOutbox::Connect(std::string address, std::shared_ptr<HttpClient> http,
                        std::shared_ptr<PlayerIdentity> identity) {
  address_ = std::move(address);
  http_ = std::move(http);
  identity_ = std::move(identity);
  // Both request bodies read identity_, so without one the client is dropped as well.
  if (!identity_) http_.reset();
  Pump();
}

void RunOutbox::RunBegan(const std::string& runId, int difficulty) {
  if ((accepting_ && !accepting_()) || !IsRunId(runId)) return;
  // The service times the run from its announcement: one that waits for the network to come
  // back goes out only while it is still on time (see Pump).
  if (starts_.Contains(runId)) return;
  starts_.Push(runId, difficulty, now_());
  Pump();
}

void RunOutbox::AnnounceStart() {
  const Start& start = starts_.front();
  const engine::Json body = {{"installId", identity_->installId()},
                             {"token", identity_->token()},
                             {"runId", start.runId},
                             {"difficulty", start.difficulty}};
  // Set before Send, so that an answer delivered from within the call would still find the flag up
  // and clear it.
  startInFlight_ = true;
  // The callback may outlive the outbox: once alive_ is gone the weak pointer has expired, and the
  // callback returns before it touches `this`.
  std::weak_ptr<int> alive = alive_;
  http_->Send({"POST", address_ + "/v1/runs/start", engine::ToCompactText(body)},
              [this, alive](const HttpResponse& answer) {
                if (alive.expired()) return;
                // Without a status there is no body to read, so the transport's error text takes
                // its place for the log.
                StartAnswered(answer.status, answer.status ? answer.body : answer.error);
              });
}

void RunOutbox::StartAnswered(int status, const std::string& body) {
  startInFlight_ = false;
  const std::string& runId = starts_.front().runId;
  // A refused start is dropped like an accepted one, and the run itself can still be kept and
  // posted when it ends.
  if (status == 202 || RefusedForGood(status)) {
    if (status != 202) {
      log_.Warn("Score service: the start of run ", runId, " was refused (", status, " ",
                ErrorCode(body), ")");
    }
    starts_.pop_front();
    failures_ = 0;
    Pump();
    return;
  }
  ++failures_;
  log_.Print("Score service: the start of run ", runId, " could not be announced (",
             status ? "status " + std::to_string(status) : body, "); it waits");
  RetryLater();
}

void RunOutbox::RunEnded(const FinishedRun& run) {
  // Asked again at the end: a run that began while runs were accepted is not kept if the player
  // has signed out since.
  if (accepting_ && !accepting_()) {
    log_.Print("Score service: run ", run.runId, " ended signed out, so it is not posted");
    return;
  }
  if (!IsRunId(run.runId) || run.difficulty < 1 || run.difficulty > 3 || run.score < 0 ||
      run.record.empty() || run.record.size() > settings_.maxRecordBytes) {
    // The id has just failed a check, so its length is unknown; the cut bounds the log line.
    log_.Warn("Score service: run ", run.runId.substr(0, 64),
              " is not one the service could take (id, difficulty, score or record); not kept");
    return;
  }
  // OR IGNORE leaves the first row in place when the same run is handed over twice, and the step
  // still ends in SQLITE_DONE.
  SqlStatement insert(file_.db(),
                      "INSERT OR IGNORE INTO runs (run_id, difficulty, score, ended_at, record)"
                      " VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, run.runId)
      .Bind(2, run.difficulty)
      .Bind(3, run.score)
      .Bind(4, run.endedAtUnix)
      .BindBlob(5, run.record);
  if (insert.Step() != SQLITE_DONE) {
    log_.Error("Score service: cannot keep run ", run.runId, ": ", sqlite3_errmsg(file_.db()));
    return;
  }
  // The bound is applied after the insert, so the new run competes too and is itself dropped if
  // its score is the lowest.
  KeepWithinBound();
  Pump();
}

// Oldest first. A run being posted is still listed, because its row stays until the answer settles
// it.
std::vector<FinishedRun> RunOutbox::Waiting() const {
  SqlStatement select(
      file_.db(), "SELECT run_id, difficulty, score, ended_at, record FROM runs ORDER BY rowid");
  std::vector<FinishedRun> runs;
  while (select.Step() == SQLITE_ROW) {
    runs.push_back({select.Text(0), static_cast<int>(select.Int(1)), select.Int(2), select.Int(3),
                    select.Blob(4)});
  }
  return runs;
}

void RunOutbox::KeepWithinBound() {
  for (;;) {
    SqlStatement count(file_.db(), "SELECT COUNT(*) FROM runs");
    if (count.Step() != SQLITE_ROW || static_cast<size_t>(count.Int(0)) <= settings_.maxRuns) {
      return;
    }
    // The best runs are what a player wants on the board: the lowest score makes room.
    SqlStatement lowest(file_.db(),
                        "SELECT run_id, score FROM runs WHERE run_id <> ?1"
                        " ORDER BY score ASC, rowid ASC LIMIT 1");
    // The run in flight is passed over, as its answer is still to come. Among equal scores the
    // older run goes first.
    lowest.Bind(1, inFlight_.value_or(""));
    if (lowest.Step() != SQLITE_ROW) return;
    const std::string runId = lowest.Text(0);
    log_.Warn("Score service: ", settings_.maxRuns, " runs wait already; dropped run ", runId,
              " (score ", lowest.Int(1), ")");
    Remove(runId);
  }
}

void RunOutbox::Remove(const std::string& runId) {
  SqlStatement remove(file_.db(), "DELETE FROM runs WHERE run_id = ?1");
  remove.Bind(1, runId);
  if (remove.Step() != SQLITE_DONE) {
    log_.Error("Score service: cannot remove run ", runId, ": ", sqlite3_errmsg(file_.db()));
  }
}

// A queued retry holds back everything, including runs that end meanwhile, so new work cannot cut
// the wait short. Starts go first because a run whose start was not announced in time is kept
// unranked.
void RunOutbox::Pump() {
  if (!online() || posting() || retryQueued_) return;
  // With announceWithin at 10, a start from time 100 still goes out at 110 and is dropped at
  // 110.5. The oldest is at the front, so the loop can stop at the first one still on time.
  while (!starts_.empty() && now_() - starts_.front().beganAt > settings_.announceWithin) {
    log_.Print("Score service: the start of run ", starts_.front().runId,
               " could not be announced in time; the run will be kept unranked");
    starts_.pop_front();
  }
  if (!starts_.empty()) {
    AnnounceStart();
    return;
  }
  SqlStatement oldest(file_.db(),
                      "SELECT run_id, difficulty, score, ended_at, record FROM runs"
                      " ORDER BY rowid LIMIT 1");
  if (oldest.Step() != SQLITE_ROW) return;
  const FinishedRun run{oldest.Text(0), static_cast<int>(oldest.Int(1)), oldest.Int(2),
                        oldest.Int(3), oldest.Blob(4)};
  engine::Json body = {{"installId", identity_->installId()},
                       {"token", identity_->token()},
                       {"runId", run.runId},
                       {"difficulty", run.difficulty},
                       {"score", run.score},
                       {"record", Base64(run.record)}};
  if (const std::string name = identity_->name(); !name.empty()) body["name"] = name;
  // Marks the row that KeepWithinBound must spare; Answered clears it whatever the status.
  inFlight_ = run.runId;
  std::weak_ptr<int> alive = alive_;
  http_->Send({"POST", address_ + "/v1/runs", engine::ToCompactText(body)},
              [this, alive, run](const HttpResponse& answer) {
                if (alive.expired()) return;
                Answered(run, answer.status, answer.status ? answer.body : answer.error);
              });
}

void RunOutbox::Answered(const FinishedRun& run, int status, const std::string& body) {
  inFlight_.reset();
  if (status == 200 || status == 201) {
    // The status alone settles the run. The body adds just the ranks and the ranked flag, so an
    // unreadable one does not cause a second post.
    Remove(run.runId);
    failures_ = 0;
    PostedRun posted{run.runId, run.difficulty, run.score, std::nullopt, std::nullopt};
    const engine::Json answer = engine::Json::parse(body, nullptr, false);
    if (answer.is_object() && answer.contains("rank")) {
      posted.rankAllTime = RankIn(answer["rank"], "allTime");
      posted.rankToday = RankIn(answer["rank"], "today");
    }
    if (answer.is_object() && answer.contains("ranked") && answer["ranked"].is_boolean()) {
      posted.ranked = answer["ranked"].get<bool>();
    }
    if (posted.ranked) {
      // A rank the answer left out is logged as 0, while lastPosted_ keeps it as absent.
      log_.Print("Score service: run ", run.runId, " is on the board (score ", run.score, ", rank ",
                 posted.rankAllTime.value_or(0), " of all time, ", posted.rankToday.value_or(0),
                 " today)");
    } else {
      log_.Print("Score service: run ", run.runId, " is kept (score ", run.score,
                 "), not ranked: its start was not announced as it began");
    }
    lastPosted_ = posted;
    Pump();
    return;
  }
  if (RefusedForGood(status)) {
    Remove(run.runId);
    failures_ = 0;
    log_.Warn("Score service: run ", run.runId, " was refused (", status, " ", ErrorCode(body),
              "); it is not posted again");
    Pump();
    return;
  }
  ++failures_;
  log_.Print("Score service: run ", run.runId, " could not be posted (",
             status ? "status " + std::to_string(status) : body, "); it waits");
  RetryLater();
}

void RunOutbox::RetryLater() {
  // Callers raise failures_ first, so the first failure waits firstRetry itself. With firstRetry 5
  // the third gives 5 * 4 = 20, spread to between 16 and 24. Capping the count at 30 keeps the
  // power finite, and as the spread comes after the cap, a wait can reach 1.2 times longestRetry.
  const double doubled =
      settings_.firstRetry * std::pow(2.0, static_cast<double>(std::min(failures_, 30) - 1));
  const double spread = std::uniform_real_distribution<double>(0.8, 1.2)(jitter_);
  const double wait = std::min(doubled, settings_.longestRetry) * spread;
  retryQueued_ = true;
  retryAt_ = now_() + wait;
  std::weak_ptr<int> alive = alive_;
  queue_->PostAt(retryAt_, [this, alive] {
    if (alive.expired()) return;
    // Cleared before Pump, which would otherwise return at once.
    retryQueued_ = false;
    Pump();
  });
}

}  // namespace tessaro

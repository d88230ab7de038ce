#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::server {

// A verified run as the service keeps it.
struct StoredRun {
  std::string runId;
  std::string installId;
  int difficulty = 0;
  int64_t score = 0;
  int64_t day = 0;  // UTC days since 1970 when it was stored
  int64_t storedAtMs = 0;
  std::string recordHash;  // SHA-256 of the record, hex
  // On the boards. A run whose start the service never saw is proven by its replay but not
  // timed: it is kept, on no board, so that a run made slowly beforehand cannot rank.
  bool ranked = true;
};

struct BoardEntry {
  int64_t rank = 0;  // 1 + the players with a strictly higher score: ties share a rank
  std::string installId;
  std::string name;
  int64_t score = 0;
};

// A board: one difficulty, all time (day < 0) or one UTC day. Each player is on a board once,
// with their best score there.
struct BoardKey {
  int difficulty = 0;
  int64_t day = -1;
};

// Where the service keeps players, announced starts, runs and boards. Every operation is one
// transaction; values from outside go in as parameters of prepared statements, never as SQL.
class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  enum class TokenCheck { Registered, Matches, Mismatch };
  // The first call for an install registers it with `tokenHash`; later ones compare.
  virtual TokenCheck CheckOrRegister(const std::string& installId, const std::string& tokenHash,
                                     const std::string& defaultName, int64_t nowMs) = 0;
  virtual void SetName(const std::string& installId, const std::string& name) = 0;

  // The first announcement of a run id counts; later ones keep it. Answers the time stored.
  virtual int64_t AnnounceStart(const std::string& runId, const std::string& installId,
                                int difficulty, int64_t nowMs) = 0;
  virtual std::optional<int64_t> StartedAt(const std::string& runId,
                                           const std::string& installId) = 0;

  enum class Insert { Stored, AlreadyStored };
  // Stores the run and, when it is ranked, raises the player's best on its all-time and its
  // day's board, at once. AlreadyStored when the run id is taken (by this or any other record):
  // nothing changes.
  virtual Insert InsertRun(const StoredRun& run) = 0;
  virtual std::optional<StoredRun> FindRun(const std::string& runId) = 0;

  virtual std::vector<BoardEntry> Top(const BoardKey& board, int count) = 0;
  // None when the player has no score on that board.
  virtual std::optional<int64_t> Rank(const BoardKey& board, const std::string& installId) = 0;
  // The player and up to `span` players either side, best first.
  virtual std::vector<BoardEntry> Around(const BoardKey& board, const std::string& installId,
                                         int span) = 0;
  // For benchmarks and imports: many players' bests at once, in one transaction.
  virtual void BulkInsertBests(const BoardKey& board,
                               const std::vector<std::pair<std::string, int64_t>>& bests,
                               int64_t nowMs) = 0;
};

// SQLite in `file` (created when absent; ":memory:" for a store that lives in memory).
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& file);
// PostgreSQL at a libpq connection string; the tables are made when absent.
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& connection);

}  // namespace tessaro::server

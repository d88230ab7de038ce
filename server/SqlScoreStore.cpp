/*
 * Answers the score store's calls with SQL shared by SQLite and PostgreSQL; the two open functions
 * at the end differ just in the connection they pass in. A stored run flows from InsertRun into
 * RaiseBest, which moves the player's row in bests and has Count adjust the tally of players per
 * score. Rank and Around read that tally through RankOfScore, so bests and score_counts must
 * change together in one transaction, or ranks drift from the board. One mutex guards the single
 * connection: the overriding methods take it, the private helpers expect it held.
 */
#include <mutex>

#include "server/ScoreStore.h"
#include "server/Sql.h"

namespace tessaro::server {

namespace {

// Run in order at each open, so a statement has to do nothing when its table or index exists. A
// column added here does not reach a table that is already there: it needs its own ALTER TABLE
// step in the constructor, as ranked has.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS players(install_id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, "
    "name TEXT NOT NULL, created_ms BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS starts(run_id TEXT PRIMARY KEY, install_id TEXT NOT NULL, "
    "difficulty INTEGER NOT NULL, started_ms BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS runs(run_id TEXT PRIMARY KEY, install_id TEXT NOT NULL, "
    "difficulty INTEGER NOT NULL, score BIGINT NOT NULL, day BIGINT NOT NULL, "
    "stored_ms BIGINT NOT NULL, record_hash TEXT NOT NULL, ranked INTEGER NOT NULL DEFAULT 1)",
    // A player's best on each board (all time: day -1), and how many players hold each
    // score there: a rank is a sum over the distinct scores above, however many players.
    "CREATE TABLE IF NOT EXISTS bests(difficulty INTEGER NOT NULL, day BIGINT NOT NULL, "
    "install_id TEXT NOT NULL, score BIGINT NOT NULL, achieved_ms BIGINT NOT NULL, "
    "PRIMARY KEY(difficulty, day, install_id))",
    "CREATE INDEX IF NOT EXISTS bests_by_score ON bests(difficulty, day, score DESC, achieved_ms)",
    "CREATE TABLE IF NOT EXISTS score_counts(difficulty INTEGER NOT NULL, day BIGINT NOT NULL, "
    "score BIGINT NOT NULL, players BIGINT NOT NULL, PRIMARY KEY(difficulty, day, score))",
};

// Cells arrive as text whatever the column's type, hence the parse. A NULL reads as 0; text that
// is no number makes std::stoll throw, and what it throws is not an SqlError.
int64_t Number(const std::optional<std::string>& cell) {
  return cell ? std::stoll(*cell) : 0;
}

// Holds a transaction open until Commit; rolls it back when left early or by an exception.
class Transaction {
 public:
  explicit Transaction(SqlConnection& db) : db_(db) { db_.Begin(); }
  ~Transaction() {
    if (!done_) {
      // An exception leaving a destructor ends the process, so a failed rollback is swallowed.
      try {
        db_.Rollback();
      } catch (const SqlError&) {
      }
    }
  }
  void Commit() {
    db_.Commit();
    // Set only after COMMIT has returned: if it throws, the destructor still tries to roll back.
    done_ = true;
  }

 private:
  SqlConnection& db_;
  bool done_ = false;
};

class SqlScoreStore final : public ScoreStore {
 public:
  explicit SqlScoreStore(std::unique_ptr<SqlConnection> db) : db_(std::move(db)) {
    for (const char* statement : kSchema) db_->Run(statement);
    // A store made before runs could be unranked has only ranked ones.
    try {
      // An unknown column fails as soon as the statement is prepared, so the probe works on an
      // empty table too. Its rows are ignored.
      db_->Run("SELECT ranked FROM runs WHERE run_id = ''");
    } catch (const SqlError&) {
      try {
        db_->Run("ALTER TABLE runs ADD COLUMN ranked INTEGER NOT NULL DEFAULT 1");
      } catch (const SqlError&) {
        // Another server starting on the same database added it first.
      }
    }
  }

  TokenCheck CheckOrRegister(const std::string& installId, const std::string& tokenHash,
                             const std::string& defaultName, int64_t nowMs) override {
    std::lock_guard lock(mutex_);
    // Inserting first lets the primary key decide which of two simultaneous first calls registers;
    // a SELECT followed by an INSERT could let both find nobody.
    db_->Run(
        "INSERT INTO players(install_id, token_hash, name, created_ms) VALUES($1, $2, $3, $4) "
        "ON CONFLICT(install_id) DO NOTHING",
        {installId, tokenHash, defaultName, nowMs});
    // No row changed means the install was known, and its hash and name stay as they were. The
    // count has to be read before another statement runs.
    if (db_->Changed() > 0) return TokenCheck::Registered;
    const SqlRows rows =
        db_->Run("SELECT token_hash FROM players WHERE install_id = $1", {installId});
    return !rows.empty() && rows[0][0] == tokenHash ? TokenCheck::Matches : TokenCheck::Mismatch;
  }

  void SetName(const std::string& installId, const std::string& name) override {
    std::lock_guard lock(mutex_);
    // An unknown install matches no row, and the call then changes nothing without an error.
    db_->Run("UPDATE players SET name = $2 WHERE install_id = $1", {installId, name});
  }

  int64_t AnnounceStart(const std::string& runId, const std::string& installId, int difficulty,
                        int64_t nowMs) override {
    std::lock_guard lock(mutex_);
    db_->Run(
        "INSERT INTO starts(run_id, install_id, difficulty, started_ms) VALUES($1, $2, $3, $4) "
        "ON CONFLICT(run_id) DO NOTHING",
        {runId, installId, int64_t{difficulty}, nowMs});
    // Read back because the row may come from an earlier call: announced at 1000 and again at
    // 5000, a run answers 1000 both times.
    const SqlRows rows = db_->Run("SELECT started_ms FROM starts WHERE run_id = $1", {runId});
    return rows.empty() ? nowMs : Number(rows[0][0]);
  }

  std::optional<int64_t> StartedAt(const std::string& runId,
                                   const std::string& installId) override {
    std::lock_guard lock(mutex_);
    // Both ids have to match, so a run id announced by another install reads as never started.
    const SqlRows rows = db_->Run(
        "SELECT started_ms FROM starts WHERE run_id = $1 AND install_id = $2", {runId, installId});
    if (rows.empty()) return std::nullopt;
    return Number(rows[0][0]);
  }

  Insert InsertRun(const StoredRun& run) override {
    std::lock_guard lock(mutex_);
    // Declared after the lock and so destroyed before it: a rollback still runs with the mutex
    // held.
    Transaction tx(*db_);
    // Takes the player's row first: two servers storing one player's runs take turns.
    db_->Run("UPDATE players SET created_ms = created_ms WHERE install_id = $1", {run.installId});
    db_->Run(
        "INSERT INTO runs(run_id, install_id, difficulty, score, day, stored_ms, record_hash, "
        "ranked) VALUES($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT(run_id) DO NOTHING",
        {run.runId, run.installId, int64_t{run.difficulty}, run.score, run.day, run.storedAtMs,
         run.recordHash, int64_t{run.ranked}});
    // Leaving without Commit rolls back, which also gives up the player's row taken above.
    if (db_->Changed() == 0) return Insert::AlreadyStored;
    // Offers the score to two boards, each of which decides for itself. A score of 500 on day
    // 20000 may leave the all-time best of 800 alone and still become that day's best.
    for (const int64_t day : {int64_t{-1}, run.day}) {
      if (run.ranked) RaiseBest({run.difficulty, day}, run.installId, run.score, run.storedAtMs);
    }
    tx.Commit();
    return Insert::Stored;
  }

  std::optional<StoredRun> FindRun(const std::string& runId) override {
    std::lock_guard lock(mutex_);
    const SqlRows rows = db_->Run(
        "SELECT install_id, difficulty, score, day, stored_ms, record_hash, ranked FROM runs "
        "WHERE run_id = $1",
        {runId});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows[0];
    // Filled by position: the SELECT list, these indexes and the field order of StoredRun have to
    // change together.
    return StoredRun{runId,
                     r[0].value_or(""),
                     static_cast<int>(Number(r[1])),
                     Number(r[2]),
                     Number(r[3]),
                     Number(r[4]),
                     r[5].value_or(""),
                     Number(r[6]) != 0};
  }

  std::vector<BoardEntry> Top(const BoardKey& board, int count) override {
    std::lock_guard lock(mutex_);
    // The LEFT JOIN keeps a best that has no player row, with an empty name. Equal scores are
    // listed with the earliest achieved first.
    const SqlRows rows = db_->Run(
        "SELECT b.install_id, p.name, b.score FROM bests b LEFT JOIN players p "
        "ON p.install_id = b.install_id WHERE b.difficulty = $1 AND b.day = $2 "
        "ORDER BY b.score DESC, b.achieved_ms ASC LIMIT $3",
        {int64_t{board.difficulty}, board.day, int64_t{count}});
    std::vector<BoardEntry> entries;
    for (size_t i = 0; i < rows.size(); ++i) {
      BoardEntry e{static_cast<int64_t>(i) + 1, rows[i][0].value_or(""), rows[i][1].value_or(""),
                   Number(rows[i][2])};
      // Position can stand for rank because the list starts at the top of the board. Scores 900,
      // 900, 700 sit at positions 1, 2, 3 and get ranks 1, 1, 3, which agrees with RankOfScore.
      if (i > 0 && entries.back().score == e.score) e.rank = entries.back().rank;
      entries.push_back(std::move(e));
    }
    return entries;
  }

  std::optional<int64_t> Rank(const BoardKey& board, const std::string& installId) override {
    std::lock_guard lock(mutex_);
    const std::optional<int64_t> score = BestOf(board, installId);
    if (!score) return std::nullopt;
    return RankOfScore(board, *score);
  }

  std::vector<BoardEntry> Around(const BoardKey& board, const std::string& installId,
                                 int span) override {
    std::lock_guard lock(mutex_);
    const std::optional<int64_t> score = BestOf(board, installId);
    if (!score) return {};
    const std::vector<SqlValue> params{int64_t{board.difficulty}, board.day, *score, installId,
                                       int64_t{span}};
    // Ascending order makes the LIMIT keep the players nearest above rather than the board's
    // leaders. The result is therefore worst first, and the loop further down walks it backwards.
    SqlRows above = db_->Run(
        "SELECT b.install_id, p.name, b.score FROM bests b LEFT JOIN players p "
        "ON p.install_id = b.install_id WHERE b.difficulty = $1 AND b.day = $2 AND b.score >= $3 "
        "AND b.install_id <> $4 ORDER BY b.score ASC, b.achieved_ms DESC LIMIT $5",
        params);
    const SqlRows below = db_->Run(
        "SELECT b.install_id, p.name, b.score FROM bests b LEFT JOIN players p "
        "ON p.install_id = b.install_id WHERE b.difficulty = $1 AND b.day = $2 AND b.score <= $3 "
        "AND b.install_id <> $4 ORDER BY b.score DESC, b.achieved_ms ASC LIMIT $5",
        params);
    const SqlRows me = db_->Run("SELECT name FROM players WHERE install_id = $1", {installId});
    std::vector<BoardEntry> entries;
    // Another player with the same score matches both >= and <= in the two queries. The first add
    // wins, so such a player is listed above the one asked for, and the second copy is dropped.
    const auto add = [&](const std::string& id, const std::string& name, int64_t s) {
      for (const BoardEntry& e : entries) {
        if (e.installId == id) return;  // a tie can come from both sides
      }
      // This list starts somewhere inside the board, so position says nothing about rank and each
      // entry needs its own sum.
      entries.push_back({RankOfScore(board, s), id, name, s});
    };
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
      add((*it)[0].value_or(""), (*it)[1].value_or(""), Number((*it)[2]));
    }
    add(installId, me.empty() ? "" : me[0][0].value_or(""), *score);
    for (const auto& row : below) add(row[0].value_or(""), row[1].value_or(""), Number(row[2]));
    return entries;
  }

  void BulkInsertBests(const BoardKey& board,
                       const std::vector<std::pair<std::string, int64_t>>& bests,
                       int64_t nowMs) override {
    std::lock_guard lock(mutex_);
    Transaction tx(*db_);
    for (const auto& [id, score] : bests) {
      // An id without a player gets a row named after the id; existing players are left alone.
      db_->Run(
          "INSERT INTO players(install_id, token_hash, name, created_ms) VALUES($1, '', $1, $2) "
          "ON CONFLICT(install_id) DO NOTHING",
          {id, nowMs});
      // Goes through the same path as a normal run, so score_counts stays in step and an id listed
      // twice ends with its higher score.
      RaiseBest(board, id, score, nowMs);
    }
    // A failure on any row before this point drops the whole batch.
    tx.Commit();
    // Plans made while the tables were small would scan them whole from now on.
    db_->Run("ANALYZE bests");
    db_->Run("ANALYZE score_counts");
    db_->Run("ANALYZE players");
  }

 private:
  std::optional<int64_t> BestOf(const BoardKey& board, const std::string& installId) {
    const SqlRows rows =
        db_->Run("SELECT score FROM bests WHERE difficulty = $1 AND day = $2 AND install_id = $3",
                 {int64_t{board.difficulty}, board.day, installId});
    if (rows.empty()) return std::nullopt;
    return Number(rows[0][0]);
  }

  // Sums the players over the distinct higher scores. With two players at 900 and one at 700, the
  // score 700 gives 1 + 2 = 3 and 900 gives 1 + 0 = 1. SUM over no rows is NULL, which COALESCE
  // turns into 0.
  int64_t RankOfScore(const BoardKey& board, int64_t score) {
    const SqlRows rows = db_->Run(
        "SELECT COALESCE(SUM(players), 0) FROM score_counts WHERE difficulty = $1 AND day = $2 "
        "AND score > $3",
        {int64_t{board.difficulty}, board.day, score});
    return 1 + (rows.empty() ? 0 : Number(rows[0][0]));
  }

  void Count(const BoardKey& board, int64_t score, int64_t delta) {
    const std::vector<SqlValue> key{int64_t{board.difficulty}, board.day, score, delta};
    db_->Run(
        "INSERT INTO score_counts(difficulty, day, score, players) VALUES($1, $2, $3, $4) "
        "ON CONFLICT(difficulty, day, score) DO UPDATE SET players = score_counts.players + $4",
        key);
    // A score nobody holds any more loses its row, so the sums run over held scores and not over
    // every score ever reached.
    db_->Run(
        "DELETE FROM score_counts WHERE difficulty = $1 AND day = $2 AND score = $3 AND players <= "
        "0",
        {key[0], key[1], key[2]});
  }

  // Needs a transaction opened by the caller: it reads the old best and then writes two tables
  // that have to agree.
  void RaiseBest(const BoardKey& board, const std::string& installId, int64_t score,
                 int64_t nowMs) {
    const std::optional<int64_t> old = BestOf(board, installId);
    // An equal score is no improvement: the earlier achieved_ms stays, and with it the player's
    // place among ties.
    if (old && *old >= score) return;
    db_->Run(
        "INSERT INTO bests(difficulty, day, install_id, score, achieved_ms) "
        "VALUES($1, $2, $3, $4, $5) ON CONFLICT(difficulty, day, install_id) "
        "DO UPDATE SET score = $4, achieved_ms = $5",
        {int64_t{board.difficulty}, board.day, installId, score, nowMs});
    // Going from 500 to 800 takes one player off the tally of 500 and adds one to that of 800. A
    // first score on a board has no old tally to lower.
    if (old) Count(board, *old, -1);
    Count(board, score, 1);
  }

  // Not recursive: an overriding method that called another one would deadlock, which is why
  // shared steps live in the private helpers.
  std::mutex mutex_;
  std::unique_ptr<SqlConnection> db_;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& file) {
  return std::make_unique<SqlScoreStore>(ConnectSqlite(file));
}

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& connection) {
  return std::make_unique<SqlScoreStore>(ConnectPostgres(connection));
}

}  // namespace tessaro::server

#include "game/services/ScoreBook.h"

#include <string>

#include "engine/base/Log.h"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS scores ("
    " id INTEGER PRIMARY KEY,"
    " score INTEGER NOT NULL,"
    " difficulty INTEGER NOT NULL,"
    " played_at INTEGER NOT NULL)";
constexpr const char* kColumns[] = {"id", "score", "difficulty", "played_at"};
constexpr TableSchema kSchema{"scores", kCreate, kColumns, "Leaderboard",
                              "scores are kept for this launch only"};

using Statement = SqlStatement;

}  // namespace

ScoreBook::ScoreBook(const fs::path& file, engine::Log& log)
    : log_(log), file_(file, kSchema, log) {}

ScoreBook::~ScoreBook() = default;

std::optional<int64_t> ScoreBook::Add(int64_t score, int difficulty, int64_t playedAt) {
  Statement insert(db(), "INSERT INTO scores (score, difficulty, played_at) VALUES (?1, ?2, ?3)");
  insert.Bind(1, score).Bind(2, difficulty).Bind(3, playedAt);
  if (insert.Step() != SQLITE_DONE) {
    log_.Error("Leaderboard: cannot store a score: ", sqlite3_errmsg(db()));
    return std::nullopt;
  }
  return sqlite3_last_insert_rowid(db());
}

bool ScoreBook::Raise(int64_t id, int64_t score) {
  Statement update(db(), "UPDATE scores SET score = ?2 WHERE id = ?1 AND score < ?2");
  update.Bind(1, id).Bind(2, score);
  if (update.Step() != SQLITE_DONE) {
    log_.Error("Leaderboard: cannot store a score: ", sqlite3_errmsg(db()));
    return false;
  }
  return true;
}

std::vector<ScoreRow> ScoreBook::Best(int limit) const {
  Statement select(db(),
                   "SELECT id, score, difficulty, played_at FROM scores"
                   " ORDER BY score DESC, played_at ASC, id ASC LIMIT ?1");
  select.Bind(1, limit);
  std::vector<ScoreRow> rows;
  while (select.Step() == SQLITE_ROW) {
    rows.push_back({select.Int(0), select.Int(1), static_cast<int>(select.Int(2)), select.Int(3)});
  }
  return rows;
}

int ScoreBook::RankOf(int64_t id) const {
  // Ties are ordered as Best orders them, so a rank always matches the row's place there.
  Statement select(db(),
                   "SELECT COUNT(*) FROM scores o, scores m WHERE m.id = ?1 AND"
                   " (o.score > m.score OR (o.score = m.score AND (o.played_at < m.played_at OR"
                   " (o.played_at = m.played_at AND o.id <= m.id))))");
  select.Bind(1, id);
  if (select.Step() != SQLITE_ROW) return 0;
  return static_cast<int>(select.Int(0));
}

int ScoreBook::Count() const {
  Statement select(db(), "SELECT COUNT(*) FROM scores");
  return select.Step() == SQLITE_ROW ? static_cast<int>(select.Int(0)) : 0;
}

std::optional<int64_t> ScoreBook::Latest() const {
  Statement select(db(), "SELECT MAX(id) FROM scores");
  if (select.Step() != SQLITE_ROW || select.IsNull(0)) return std::nullopt;
  return select.Int(0);
}

}  // namespace tessaro

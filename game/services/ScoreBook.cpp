#include "game/services/ScoreBook.h"

#include <sqlite3.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/prefs/StoreFiles.h"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS scores ("
    " id INTEGER PRIMARY KEY,"
    " score INTEGER NOT NULL,"
    " difficulty INTEGER NOT NULL,"
    " played_at INTEGER NOT NULL)";
// The columns a usable book has, in order.
constexpr const char* kColumns[] = {"id", "score", "difficulty", "played_at"};

// A prepared statement, finalised when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (db) rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(statement_); }

  bool ok() const { return statement_ && rc_ == SQLITE_OK; }
  Statement& Bind(int index, int64_t value) {
    if (ok()) rc_ = sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return ok() ? sqlite3_step(statement_) : rc_; }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? text : "";
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int rc_ = SQLITE_MISUSE;
};

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Moves the damaged file and its journal out of the way under a name not yet taken.
std::optional<fs::path> SetAside(const fs::path& file, std::string& error) {
  const fs::path aside = engine::prefs::FreeAsideName(file);
  if (!engine::prefs::MoveAside(file, aside, true, true, error)) return std::nullopt;
  return aside;
}

}  // namespace

void ScoreBook::CloseDatabase::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

ScoreBook::ScoreBook(const fs::path& file, engine::Log& log) : log_(log) {
  std::string error;
  bool damaged = false;
  if (!file.empty() && OpenAt(file, error, damaged)) return;
  if (damaged) {
    if (const auto aside = SetAside(file, error)) {
      setAside_ = aside;
      log_.Warn("Leaderboard: ", file.string(), " was damaged (", error, "); kept it as ",
                aside->string(), " and started a new one");
      damaged = false;
      if (OpenAt(file, error, damaged)) return;
    }
  }
  if (!file.empty()) {
    log_.Warn("Leaderboard: cannot use ", file.string(), " (", error,
              "); scores are kept for this launch only");
  }
  damaged = false;
  OpenAt(":memory:", error, damaged);
}

ScoreBook::~ScoreBook() = default;

bool ScoreBook::OpenAt(const fs::path& file, std::string& error, bool& damaged) {
  db_.reset();
  const bool inMemory = file == ":memory:";
  // Private like the preferences: the file and its journals are the player's alone.
  if (!inMemory && (!engine::prefs::CreateFolder(file.parent_path(), error) ||
                    !engine::prefs::CreateOwnerOnlyFile(file, error))) {
    return false;
  }
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return false;
  }
  {
    Statement check(db.get(), "PRAGMA quick_check");
    rc = check.Step();
    if (rc != SQLITE_ROW || check.Text(0) != "ok") {
      damaged = rc == SQLITE_ROW || IsDamage(rc);
      error = rc == SQLITE_ROW ? check.Text(0) : sqlite3_errmsg(db.get());
      return false;
    }
  }
  if (!inMemory) sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  rc = sqlite3_exec(db.get(), kCreate, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    damaged = IsDamage(rc);
    error = sqlite3_errmsg(db.get());
    return false;
  }
  Statement info(db.get(), "PRAGMA table_info(scores)");
  size_t column = 0;
  while (info.Step() == SQLITE_ROW) {
    if (column >= std::size(kColumns) || info.Text(1) != kColumns[column]) {
      damaged = true;
      error = "the table of scores has other columns";
      return false;
    }
    ++column;
  }
  if (column != std::size(kColumns)) {
    damaged = true;
    error = "the table of scores has other columns";
    return false;
  }
  db_ = std::move(db);
  return true;
}

std::optional<int64_t> ScoreBook::Add(int64_t score, int difficulty, int64_t playedAt) {
  Statement insert(db_.get(),
                   "INSERT INTO scores (score, difficulty, played_at) VALUES (?1, ?2, ?3)");
  insert.Bind(1, score).Bind(2, difficulty).Bind(3, playedAt);
  if (insert.Step() != SQLITE_DONE) {
    log_.Error("Leaderboard: cannot store a score: ", sqlite3_errmsg(db_.get()));
    return std::nullopt;
  }
  return sqlite3_last_insert_rowid(db_.get());
}

bool ScoreBook::Raise(int64_t id, int64_t score) {
  Statement update(db_.get(), "UPDATE scores SET score = ?2 WHERE id = ?1 AND score < ?2");
  update.Bind(1, id).Bind(2, score);
  if (update.Step() != SQLITE_DONE) {
    log_.Error("Leaderboard: cannot store a score: ", sqlite3_errmsg(db_.get()));
    return false;
  }
  return true;
}

std::vector<ScoreRow> ScoreBook::Best(int limit) const {
  Statement select(db_.get(),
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
  Statement select(db_.get(),
                   "SELECT COUNT(*) FROM scores o, scores m WHERE m.id = ?1 AND"
                   " (o.score > m.score OR (o.score = m.score AND (o.played_at < m.played_at OR"
                   " (o.played_at = m.played_at AND o.id <= m.id))))");
  select.Bind(1, id);
  if (select.Step() != SQLITE_ROW) return 0;
  return static_cast<int>(select.Int(0));
}

int ScoreBook::Count() const {
  Statement select(db_.get(), "SELECT COUNT(*) FROM scores");
  return select.Step() == SQLITE_ROW ? static_cast<int>(select.Int(0)) : 0;
}

std::optional<int64_t> ScoreBook::Latest() const {
  Statement select(db_.get(), "SELECT MAX(id) FROM scores");
  if (select.Step() != SQLITE_ROW || select.IsNull(0)) return std::nullopt;
  return select.Int(0);
}

}  // namespace tessaro

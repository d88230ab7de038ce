#include "game/services/ScoreBook.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/prefs/StoreFiles.h"
#include "game/services/TableFile.h"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// The one object a book holds, as SQLite keeps its text.
constexpr const char* kTable =
    "CREATE TABLE scores ("
    " id INTEGER PRIMARY KEY,"
    " score INTEGER NOT NULL,"
    " difficulty INTEGER NOT NULL,"
    " played_at INTEGER NOT NULL)";
// Rows no run can have written: a score beyond a run's, a difficulty that does not exist, a
// date before 1970 or after 9999 (which no clock gives, and which overflows a time point).
constexpr const char* kBadRows =
    "SELECT count(*) FROM scores WHERE NOT (typeof(score) = 'integer' AND score BETWEEN 0 AND "
    "2147483647 AND typeof(difficulty) = 'integer' AND difficulty BETWEEN 0 AND 3 AND "
    "typeof(played_at) = 'integer' AND played_at BETWEEN 0 AND 253402300799)";

// A prepared statement, finalised when it goes.
using Statement = SqlStatement;

// Checks a book without changing it: sound pages, exactly our table (no trigger, view or index
// beside it) and rows a run can have written. `isNew`: a file without a page, a new book.
bool CheckBook(sqlite3* db, bool& isNew, std::string& error, bool& damaged) {
  {
    Statement check(db, "PRAGMA quick_check");
    const int rc = check.Step();
    if (rc != SQLITE_ROW || check.Text(0) != "ok") {
      damaged = rc == SQLITE_ROW || IsDamageCode(rc);
      error = rc == SQLITE_ROW ? check.Text(0) : sqlite3_errmsg(db);
      return false;
    }
  }
  damaged = true;
  Statement schema(db, "SELECT type, name, sql FROM sqlite_master");
  int objects = 0;
  bool ours = false;
  while (schema.Step() == SQLITE_ROW) {
    ++objects;
    ours = schema.Text(0) == "table" && schema.Text(1) == "scores" && schema.Text(2) == kTable;
    if (!ours) {
      error = "the schema is not ours: " + schema.Text(0) + " " + schema.Text(1);
      return false;
    }
  }
  Statement pages(db, "PRAGMA page_count");
  isNew = objects == 0 && pages.Step() == SQLITE_ROW && pages.Int(0) == 0;
  if (objects == 0 && !isNew) {
    error = "it holds no table of scores";
    return false;
  }
  if (objects > 1) {
    error = "the schema is not ours: " + std::to_string(objects) + " objects";
    return false;
  }
  if (ours) {
    Statement bad(db, kBadRows);
    if (bad.Step() == SQLITE_ROW && bad.Int(0) > 0) {
      error = std::to_string(bad.Int(0)) + " rows hold values no run can have";
      return false;
    }
  }
  damaged = false;
  return true;
}

uint32_t IdentityOf(sqlite3* db) {
  Statement version(db, "PRAGMA user_version");
  return version.Step() == SQLITE_ROW ? static_cast<uint32_t>(version.Int(0)) : 0;
}

// The rows of a sound book at `file`, read as it lies; none when it is missing or unsound.
std::optional<int64_t> SoundRows(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0) return std::nullopt;
  sqlite3* raw = nullptr;
  const std::string uri = engine::prefs::ImmutableUri(file);
  const int rc =
      sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
  bool isNew = false;
  bool damaged = false;
  std::string error;
  if (rc != SQLITE_OK || !CheckBook(raw, isNew, error, damaged) || isNew) return std::nullopt;
  Statement count(raw, "SELECT count(*) FROM scores");
  return count.Step() == SQLITE_ROW ? std::optional<int64_t>(count.Int(0)) : std::nullopt;
}

// Moves the damaged file and its journal out of the way under a name not yet taken.
std::optional<fs::path> SetAside(const fs::path& file, std::string& error) {
  const fs::path aside = engine::prefs::FreeAsideName(file);
  if (!engine::prefs::MoveAside(file, aside, true, true, error)) return std::nullopt;
  return aside;
}

}  // namespace

ScoreBook::ScoreBook(const fs::path& file, engine::Log& log) : log_(log) {
  std::string error;
  bool damaged = false;
  if (!file.empty() && OpenAt(file, error, damaged)) return;
  if (damaged) {
    if (const auto aside = SetAside(file, error)) {
      setAside_ = aside;
      const bool restored = RestoreBackup(file);
      log_.Warn("Leaderboard: ", file.string(), " was damaged (", error, "); kept it as ",
                aside->string(), restored ? " and restored its backup" : " and started a new one");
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

fs::path ScoreBook::BackupPath(const fs::path& file) {
  return file.string() + ".backup";
}

bool ScoreBook::RestoreBackup(const fs::path& file) {
  std::string error;
  return SoundRows(BackupPath(file)) && engine::prefs::CopyDurably(BackupPath(file), file, error);
}

bool ScoreBook::OpenAt(const fs::path& file, std::string& error, bool& damaged) {
  db_.reset();
  const bool inMemory = file == ":memory:";
  if (!inMemory && !PrepareFile(file, error, damaged)) return false;
  SqliteDatabase db = OpenSqliteDatabase(file, error);
  if (!db) return false;
  int rc = SQLITE_OK;
  bool isNew = false;
  if (!CheckBook(db.get(), isNew, error, damaged)) return false;
  if (!inMemory) sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  // A new book, or one from before books had an identity, gets one: a journal of another
  // book is then told apart from its own.
  if (isNew || IdentityOf(db.get()) == 0) {
    uint32_t id = 0;
    while (id == 0) sqlite3_randomness(sizeof id, &id);
    const std::string sql =
        std::string("BEGIN IMMEDIATE;") + (isNew ? kTable : "") + (isNew ? ";" : "") +
        "PRAGMA user_version = " + std::to_string(static_cast<int32_t>(id)) + "; COMMIT";
    rc = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      damaged = IsDamageCode(rc);
      error = sqlite3_errmsg(db.get());
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  db_ = std::move(db);
  if (!inMemory) MakeBackup(file);
  return true;
}

bool ScoreBook::PrepareFile(const fs::path& file, std::string& error, bool& damaged) {
  // Private like the preferences: the file and its journals are the player's alone.
  if (!engine::prefs::CreateFolder(file.parent_path(), error)) return false;
  const engine::prefs::JournalFinding journal = engine::prefs::InspectJournal(file);
  if (journal.verdict != engine::prefs::JournalVerdict::kNone &&
      journal.verdict != engine::prefs::JournalVerdict::kOurs) {
    const fs::path aside = engine::prefs::FreeAsideName(file);
    if (!engine::prefs::MoveAside(file, aside, false, true, error)) return false;
    log_.Warn("Leaderboard: found ", journal.what, " next to ", file.string(), "; set it aside as ",
              aside.string(), "-wal");
  }
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > 0 && !engine::prefs::ReadDatabaseHeader(file)) {
    damaged = true;
    error = "it is " + std::to_string(size) + " bytes that do not begin a database";
    return false;
  }
  if ((ec || size == 0) && RestoreBackup(file)) {
    log_.Warn("Leaderboard: ", file.string(), ec ? " is missing" : " is empty",
              "; restored its backup");
  }
  return engine::prefs::CreateOwnerOnlyFile(file, error);
}

void ScoreBook::MakeBackup(const fs::path& file) {
  const fs::path backup = BackupPath(file);
  const std::optional<int64_t> kept = SoundRows(backup);
  if (kept && *kept > Count()) {
    log_.Warn("Leaderboard: kept the backup ", backup.string(), " as it is: it holds ", *kept,
              " scores, ", file.string(), " only ", Count());
    return;
  }
  const fs::path fresh = backup.string() + "-new";
  std::error_code ec;
  fs::remove(fresh, ec);
  std::string error;
  if (!engine::prefs::CreateOwnerOnlyFile(fresh, error)) return;
  int rc = SQLITE_OK;
  {
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2(fresh.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteDatabase copy(raw);
    sqlite3_backup* step =
        rc == SQLITE_OK ? sqlite3_backup_init(raw, "main", db_.get(), "main") : nullptr;
    rc = step ? sqlite3_backup_step(step, -1) : SQLITE_ERROR;
    if (step) sqlite3_backup_finish(step);
    if (rc == SQLITE_DONE) {
      rc = sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
  }
  if ((rc != SQLITE_OK && rc != SQLITE_DONE) ||
      !engine::prefs::SyncAndRename(fresh, backup, error)) {
    log_.Warn("Leaderboard: cannot make a backup of ", file.string(), error.empty() ? "" : ": ",
              error);
    fs::remove(fresh, ec);
  }
}

namespace {

bool StoreChange(sqlite3* db, Statement& change, engine::Log& log) {
  // Each commit carries the book's first page, and with it the book's identity, so that a
  // journal of another book is known by any one of its commits.
  // Written on the stack: a score is stored at the end of every segment.
  std::array<char, 48> stamp{};
  std::snprintf(stamp.data(), stamp.size(), "PRAGMA user_version = %d",
                static_cast<int>(static_cast<int32_t>(IdentityOf(db))));
  bool stored = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                change.Step() == SQLITE_DONE &&
                sqlite3_exec(db, stamp.data(), nullptr, nullptr, nullptr) == SQLITE_OK;
  const std::string why = sqlite3_errmsg(db);
  stored = stored && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (stored) return true;
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  log.Error("Leaderboard: cannot store a score: ", why);
  return false;
}

}  // namespace

std::optional<int64_t> ScoreBook::Add(int64_t score, int difficulty, int64_t playedAt) {
  Statement insert(db_.get(),
                   "INSERT INTO scores (score, difficulty, played_at) VALUES (?1, ?2, ?3)");
  insert.Bind(1, score).Bind(2, difficulty).Bind(3, playedAt);
  if (!StoreChange(db_.get(), insert, log_)) return std::nullopt;
  return sqlite3_last_insert_rowid(db_.get());
}

bool ScoreBook::Raise(int64_t id, int64_t score) {
  Statement update(db_.get(), "UPDATE scores SET score = ?2 WHERE id = ?1 AND score < ?2");
  update.Bind(1, id).Bind(2, score);
  return StoreChange(db_.get(), update, log_);
}

std::vector<ScoreRow> ScoreBook::Best(int limit) const {
  std::vector<ScoreRow> rows;
  BestInto(limit, rows);
  return rows;
}

void ScoreBook::BestInto(int limit, std::vector<ScoreRow>& rows) const {
  Statement select(db_.get(),
                   "SELECT id, score, difficulty, played_at FROM scores"
                   " ORDER BY score DESC, played_at ASC, id ASC LIMIT ?1");
  select.Bind(1, limit);
  rows.clear();
  while (select.Step() == SQLITE_ROW) {
    rows.push_back({select.Int(0), select.Int(1), static_cast<int>(select.Int(2)), select.Int(3)});
  }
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

/*
 * Opens one SQLite table file and falls back step by step until some database is usable. The
 * constructor tries the given file, moves it aside and tries again when the failure means damage,
 * and ends with a database in memory. OpenAt does each try: it opens, checks soundness, creates
 * the table and compares its columns, and hands the connection to db_ after the last check has
 * passed. SqlStatement carries the first error of a prepare or bind through to Step, so a caller
 * can chain binds and test one result.
 */
#include "game/services/TableFile.h"

#include "engine/base/Log.h"
#include "engine/prefs/StoreFiles.h"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Moves the damaged file and its journal out of the way under a name not yet taken.
std::optional<fs::path> SetAside(const fs::path& file, std::string& error) {
  const fs::path aside = engine::prefs::FreeAsideName(file);
  if (!engine::prefs::MoveAside(file, aside, true, true, error)) return std::nullopt;
  return aside;
}

}  // namespace

bool IsDamageCode(int code) {
  // Extended result codes keep the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) &
  // 0xff is 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

SqlStatement::SqlStatement(sqlite3* db, const char* sql) {
  // With a null db, rc_ keeps SQLITE_MISUSE and statement_ stays null, so binds do nothing and
  // Step returns that code.
  if (db) rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
}

SqlStatement::~SqlStatement() {
  sqlite3_finalize(statement_);
}

SqlStatement& SqlStatement::Bind(int index, int64_t value) {
  if (ok()) rc_ = sqlite3_bind_int64(statement_, index, value);
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::string_view text) {
  if (ok()) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before Step runs.
    rc_ = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
  }
  return *this;
}

SqlStatement& SqlStatement::BindBlob(int index, std::string_view bytes) {
  // An empty blob is still a blob, not a NULL.
  static const char kNothing = 0;
  if (ok()) {
    rc_ = sqlite3_bind_blob64(statement_, index, bytes.empty() ? &kNothing : bytes.data(),
                              bytes.size(), SQLITE_TRANSIENT);
  }
  return *this;
}

int SqlStatement::Step() {
  // After a failed prepare or bind the statement is not run; the stored error comes back instead.
  return ok() ? sqlite3_step(statement_) : rc_;
}

std::string SqlStatement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? text : "";
}

std::string SqlStatement::Blob(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return bytes && size > 0 ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

SqliteDatabase OpenSqliteDatabase(const fs::path& file, std::string& error) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can hand out a handle even when the open fails, so it is owned before rc is looked at.
  // The message is read before reset closes that handle.
  SqliteDatabase db(raw);
  if (rc != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    db.reset();
  }
  return db;
}

TableFile::TableFile(const fs::path& file, const TableSchema& schema, engine::Log& log)
    : schema_(schema) {
  std::string error;
  bool damaged = false;
  if (!file.empty() && OpenAt(file, error, damaged)) return;
  // Other failures, such as a folder that cannot be made, leave the file where it is and go
  // straight to memory.
  if (damaged) {
    if (const auto aside = SetAside(file, error)) {
      setAside_ = aside;
      log.Warn(schema_.what, ": ", file.string(), " was damaged (", error, "); kept it as ",
               aside->string(), " and started a new one");
      damaged = false;
      if (OpenAt(file, error, damaged)) return;
    }
  }
  if (!file.empty()) {
    log.Warn(schema_.what, ": cannot use ", file.string(), " (", error, "); ",
             schema_.inMemoryNote);
  }
  damaged = false;
  // If this fails too, db() stays null and statements made on it report SQLITE_MISUSE.
  OpenAt(":memory:", error, damaged);
}

TableFile::~TableFile() = default;

bool TableFile::OpenAt(const fs::path& file, std::string& error, bool& damaged) {
  db_.reset();
  const bool inMemory = file == ":memory:";
  // Private like the preferences: the file and its journals are the player's alone.
  if (!inMemory && (!engine::prefs::CreateFolder(file.parent_path(), error) ||
                    !engine::prefs::CreateOwnerOnlyFile(file, error))) {
    return false;
  }
  SqliteDatabase db = OpenSqliteDatabase(file, error);
  if (!db) return false;
  int rc = SQLITE_OK;
  {
    // The inner scope finalises this statement before the journal mode changes; SQLite cannot
    // switch to WAL while a read is still open.
    SqlStatement check(db.get(), "PRAGMA quick_check");
    rc = check.Step();
    if (rc != SQLITE_ROW || check.Text(0) != "ok") {
      // A row other than "ok" describes damage. Without a row the code decides, so a busy or
      // unreadable file is not taken for a damaged one.
      damaged = rc == SQLITE_ROW || IsDamageCode(rc);
      error = rc == SQLITE_ROW ? check.Text(0) : sqlite3_errmsg(db.get());
      return false;
    }
  }
  if (!inMemory) sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  rc = sqlite3_exec(db.get(), schema_.create, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    damaged = IsDamageCode(rc);
    error = sqlite3_errmsg(db.get());
    return false;
  }
  // CREATE TABLE IF NOT EXISTS accepts an existing table whatever its columns, so they are
  // compared here by name and order. With two expected columns, a table holding just the first
  // leaves column at 1 and fails after the loop; a third one fails inside it.
  const std::string tableInfo = std::string("PRAGMA table_info(") + schema_.table + ")";
  const std::string otherColumns =
      std::string("the table of ") + schema_.table + " has other columns";
  SqlStatement info(db.get(), tableInfo.c_str());
  size_t column = 0;
  while (info.Step() == SQLITE_ROW) {
    if (column >= schema_.columns.size() || info.Text(1) != schema_.columns[column]) {
      damaged = true;
      error = otherColumns;
      return false;
    }
    ++column;
  }
  if (column != schema_.columns.size()) {
    damaged = true;
    error = otherColumns;
    return false;
  }
  db_ = std::move(db);
  return true;
}

}  // namespace tessaro

#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Log;
}

namespace tessaro {

// A prepared statement, finalised when it goes. Every value goes in through a bound parameter.
class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql);
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  ~SqlStatement();

  bool ok() const { return statement_ && rc_ == SQLITE_OK; }
  SqlStatement& Bind(int index, int64_t value);
  SqlStatement& Bind(int index, std::string_view text);
  SqlStatement& BindBlob(int index, std::string_view bytes);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string Text(int column) const;
  std::string Blob(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  int rc_ = SQLITE_MISUSE;
};

// Whether an SQLite result code says the file is not a sound database.
bool IsDamageCode(int code);

// An open SQLite database, closed when it goes.
struct CloseSqlite {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, CloseSqlite>;

// Opens the database in `file`, made when absent (":memory:" for one in memory), for one thread
// at a time. A file on disk should already exist as the player's alone (CreateOwnerOnlyFile),
// so SQLite's own creation never makes it readable by others. None, with why in `error`, when
// it cannot be opened.
SqliteDatabase OpenSqliteDatabase(const std::filesystem::path& file, std::string& error);

// What one table file holds, for the checks at open and for the log.
struct TableSchema {
  const char* table;                     // "scores"
  const char* create;                    // CREATE TABLE IF NOT EXISTS ...
  std::span<const char* const> columns;  // the columns a usable table has, in order
  const char* what;                      // "Leaderboard": who speaks in the log
  const char* inMemoryNote;              // what the log says when only memory is left
};

// One table in its own SQLite file in the player's data folder. A file that is not a database,
// is damaged or holds another table is set aside under a new name and a fresh one is made; when
// no file can be used the table lives in memory for this launch. Both are logged.
class TableFile {
 public:
  TableFile(const std::filesystem::path& file, const TableSchema& schema, engine::Log& log);
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;
  ~TableFile();

  sqlite3* db() const { return db_.get(); }
  // Where a damaged file was put by the open, for the log and the tests.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

 private:
  bool OpenAt(const std::filesystem::path& file, std::string& error, bool& damaged);

  const TableSchema& schema_;
  SqliteDatabase db_;
  std::optional<std::filesystem::path> setAside_;
};

}  // namespace tessaro

#include <map>

#include <sqlite3.h>

#include "server/Sql.h"

namespace tessaro::server {

namespace {

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and has to be closed.
      // Closing a null one does nothing.
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw SqlError("cannot open " + file + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    // An acknowledged score is on disk: the journal is synced before a commit returns.
    Run("PRAGMA journal_mode=WAL", {});
    Run("PRAGMA synchronous=FULL", {});
  }
  ~SqliteConnection() override {
    // sqlite3_close refuses a connection that has unfinalized statements, so these go first.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  SqlRows Run(const std::string& sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = Prepare(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < params.size(); ++i) {
      const std::string name = "$" + std::to_string(i + 1);
      // SQLite numbers $n names by first appearance, not by their digits: in "SET name = $2 WHERE
      // install_id = $1", $2 has index 1. Binding by position would swap the two values.
      const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
      if (index == 0) continue;
      if (const auto* n = std::get_if<int64_t>(&params[i])) {
        sqlite3_bind_int64(stmt, index, *n);
      } else {
        const std::string& s = std::get<std::string>(params[i]);
        sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    SqlRows rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        // Copied before the reset, which can replace the connection's error text.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        throw SqlError("sqlite: " + message);
      }
      auto& row = rows.emplace_back();
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.emplace_back();
        } else {
          // The text is fetched before its byte count, because converting a number to text can
          // change the length.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
    }
    sqlite3_reset(stmt);
    return rows;
  }
  int64_t Changed() override { return sqlite3_changes64(db_); }
  // Takes the write lock at once. A transaction that starts by reading and upgrades later can fail
  // as busy, without the wait, when another connection wrote in between.
  void Begin() override { Run("BEGIN IMMEDIATE", {}); }
  void Commit() override { Run("COMMIT", {}); }
  void Rollback() override { Run("ROLLBACK", {}); }

 private:
  sqlite3_stmt* Prepare(const std::string& sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      throw SqlError(std::string("sqlite: ") + sqlite3_errmsg(db_) + " in " + sql);
    }
    statements_.emplace(sql, stmt);
    return stmt;
  }

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<SqlConnection> ConnectSqlite(const std::string& file) {
  return std::make_unique<SqliteConnection>(file);
}

}  // namespace tessaro::server

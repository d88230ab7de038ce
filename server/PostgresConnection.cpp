/*
 * Runs SQL with bound parameters over one libpq connection and returns rows of text or null cells.
 * Each distinct statement text is prepared on first use and afterwards executed by its cached
 * name; transaction commands take the same path. Failures to connect, prepare or execute are
 * thrown as SqlError. The connection, name cache and last change count are shared without a lock,
 * so calls on one object must not overlap.
 */
#include <map>

#include <libpq-fe.h>

#include "server/Sql.h"

namespace tessaro::server {

namespace {

class PostgresConnection final : public SqlConnection {
 public:
  explicit PostgresConnection(const std::string& connection)
      : conn_(PQconnectdb(connection.c_str())) {
    // The destructor does not run when a constructor throws, so the handle is closed here, after
    // its message is copied out of it.
    if (PQstatus(conn_) != CONNECTION_OK) {
      const std::string message = PQerrorMessage(conn_);
      PQfinish(conn_);
      // The connection string may hold a password: it goes into no message.
      throw SqlError("cannot connect to PostgreSQL: " + message);
    }
    // Notices ("table does not exist, skipping") are no failures: they go nowhere.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  SqlRows Run(const std::string& sql, const std::vector<SqlValue>& params) override {
    const std::string& name = Prepare(sql, static_cast<int>(params.size()));
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const SqlValue& v : params) {
      texts.push_back(std::holds_alternative<int64_t>(v) ? std::to_string(std::get<int64_t>(v))
                                                         : std::get<std::string>(v));
    }
    // These pointers borrow from texts, which must stay unchanged until the execution returns.
    std::vector<const char*> values;
    for (const std::string& t : texts) values.push_back(t.c_str());
    PGresult* result = PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()),
                                      values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const std::string message = PQresultErrorMessage(result);
      PQclear(result);
      throw SqlError("postgres: " + message);
    }
    SqlRows rows;
    for (int r = 0; r < PQntuples(result); ++r) {
      auto& row = rows.emplace_back();
      for (int c = 0; c < PQnfields(result); ++c) {
        // PQgetvalue yields an empty string for NULL too, so only this test keeps the two apart.
        if (PQgetisnull(result, r, c)) {
          row.emplace_back();
        } else {
          row.emplace_back(std::string(PQgetvalue(result, r, c),
                                       static_cast<size_t>(PQgetlength(result, r, c))));
        }
      }
    }
    const char* changed = PQcmdTuples(result);
    // Commands without a row count, such as BEGIN, give an empty string, which becomes 0.
    changed_ = changed && *changed ? std::stoll(changed) : 0;
    PQclear(result);
    return rows;
  }
  int64_t Changed() override { return changed_; }
  void Begin() override { Run("BEGIN", {}); }
  void Commit() override { Run("COMMIT", {}); }
  void Rollback() override { Run("ROLLBACK", {}); }

 private:
  // Names run s0, s1 and so on. A failed prepare adds no entry, so its number is used again; map
  // nodes never move, so the returned reference stays valid.
  const std::string& Prepare(const std::string& sql, int count) {
    if (auto it = names_.find(sql); it != names_.end()) return it->second;
    const std::string name = "s" + std::to_string(names_.size());
    PGresult* result = PQprepare(conn_, name.c_str(), sql.c_str(), count, nullptr);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const std::string message = ok ? "" : PQresultErrorMessage(result);
    PQclear(result);
    if (!ok) throw SqlError("postgres: " + message + " in " + sql);
    return names_.emplace(sql, name).first->second;
  }

  PGconn* conn_;
  std::map<std::string, std::string> names_;
  int64_t changed_ = 0;
};

}  // namespace

std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& connection) {
  return std::make_unique<PostgresConnection>(connection);
}

}  // namespace tessaro::server

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace tessaro::server {

// A value bound to a statement's parameter $1, $2, ...: never spliced into the SQL text.
using SqlValue = std::variant<int64_t, std::string>;
// Rows of text cells; a NULL reads as none.
using SqlRows = std::vector<std::vector<std::optional<std::string>>>;

struct SqlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One connection to a database that speaks the SQL both backends share (parameters as $n,
// INSERT ... ON CONFLICT). Statements are prepared once by their text and kept.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlRows Run(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
  // Rows changed by the last statement run.
  virtual int64_t Changed() = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

std::unique_ptr<SqlConnection> ConnectSqlite(const std::string& file);
std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& connection);

}  // namespace tessaro::server

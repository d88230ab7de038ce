#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;

// Typed key-value preferences in one SQLite database, one row per key with the type it was
// written with. Reads answer the caller's default for a missing key and for a key written with
// another type. Every write is committed before it returns, so a process killed right after a
// write keeps it.
//
// The store never fails its caller: a damaged file is renamed aside (with its journal) and a
// fresh one started; when no file can be used at all the values are kept in memory for this
// session. Both are reported through the log. An empty path asks for memory from the start.
class PreferenceStore {
 public:
  PreferenceStore(const std::filesystem::path& file, Log& log);
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;
  ~PreferenceStore();

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // A failed write (disk full, file removed under us) is logged; the previous value stays.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Database = std::unique_ptr<sqlite3, CloseDatabase>;
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  void OpenFile(const std::filesystem::path& file);
  void OpenInMemory(std::string_view reason);
  // Journal, table and statements on a freshly opened connection; false with `error` set when
  // the file turns out not to be a usable database.
  bool Prepare(Database db, std::string& error, bool& damaged);
  void Write(std::string_view key, int type, const auto& bindValue);

  Log& log_;
  // Declared before the statements, so that they are finalised before it closes.
  Database db_;
  // Kept prepared for the life of the store: a read or a write is one bind and one step.
  Statement select_;
  Statement upsert_;
};

}  // namespace engine

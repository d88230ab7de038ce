#include <sqlite3.h>

#include "engine/prefs/PreferenceStoreState.h"
#include "engine/prefs/StoreFiles.h"

// Connections and statements as every part of the store opens them.
namespace engine::prefs {

Database Open(const std::string& name, int flags, int& rc) {
  sqlite3* raw = nullptr;
  rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Database db(raw);
  if (raw) {
    sqlite3_extended_result_codes(raw, 1);
    // A connection that turns out to be unusable is closed without moving its journal into the
    // database: the journal may be what is damaged, and the database is set aside as it lies.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  return db;
}

Statement Prepare(sqlite3* db, const char* sql, int& rc, unsigned flags) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
  return Statement(raw);
}

int QueryText(sqlite3* db, const char* sql, std::string& answer) {
  int rc = SQLITE_OK;
  Statement statement = Prepare(db, sql, rc);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    answer = text ? text : "";
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Database CopyIntoMemory(sqlite3* source, std::string& error) {
  int rc = SQLITE_OK;
  Database memory = Open(":memory:", SQLITE_OPEN_READWRITE, rc);
  if (rc != SQLITE_OK) {
    error = Describe(memory.get(), rc);
    return nullptr;
  }
  sqlite3_backup* copy = sqlite3_backup_init(memory.get(), "main", source, "main");
  if (!copy) {
    error = Describe(memory.get(), sqlite3_errcode(memory.get()));
    return nullptr;
  }
  rc = sqlite3_backup_step(copy, -1);
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) {
    error = Describe(source, rc);
    return nullptr;
  }
  return memory;
}

Database ReadIntoMemory(const std::filesystem::path& file, bool asItLies, std::string& error,
                        int& rc) {
  Database source = asItLies ? Open(ImmutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, rc)
                             : Open(file.string(), SQLITE_OPEN_READONLY, rc);
  if (rc != SQLITE_OK) {
    error = Describe(source.get(), rc);
    return nullptr;
  }
  Database copy = CopyIntoMemory(source.get(), error);
  if (!copy) rc = sqlite3_errcode(source.get());
  return copy;
}

}  // namespace engine::prefs

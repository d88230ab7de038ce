#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include "engine/base/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The type a row was written with; a read with another type answers its default.
constexpr int kInt = 1;
constexpr int kFloat = 2;
constexpr int kText = 3;

// `value` has no declared type, so SQLite keeps every value in the storage class it was bound
// with (a declared type would turn the text "7" into the integer 7).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";
constexpr const char* kSelect = "SELECT type, value FROM preferences WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO preferences (key, type, value) VALUES (?1, ?2, ?3)";

// A string_view may point nowhere when it is empty; SQLite would bind that as NULL.
const char* TextOf(std::string_view text) {
  return text.data() ? text.data() : "";
}

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int code) {
  if (db && sqlite3_errcode(db) == code) return sqlite3_errmsg(db);
  return sqlite3_errstr(code);
}

// Leaves the statement ready for its next use, whatever happened in between.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3_stmt* statement_;
};

// Creates the missing folders on the way to `folder`, each readable by its owner only.
bool CreateFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return true;
  if (!CreateFolder(folder.parent_path(), error)) return false;
  if (::mkdir(folder.c_str(), 0700) == 0) {
    ::chmod(folder.c_str(), 0700);
    return true;
  }
  if (errno != EEXIST) {
    error = "cannot create the folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  // Created meanwhile by someone else, or something else of that name is in the way.
  if (fs::is_directory(folder, ec)) return true;
  error = folder.string() + " is not a folder";
  return false;
}

// Creates the database file before SQLite does, so that it (and the journal files, which
// SQLite gives the permissions of the database) is readable by its owner only.
bool CreateOwnerOnlyFile(const fs::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

std::string LocalStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  char text[32] = "unknown-time";
  if (::localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the damaged file and its journal files out of the way; answers the new name.
std::optional<fs::path> SetAside(const fs::path& file, std::string& error) {
  std::error_code ec;
  const std::string base = file.string() + ".damaged-" + LocalStamp();
  fs::path aside = base;
  for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
  fs::rename(file, aside, ec);
  if (ec) {
    error = "cannot set the damaged file aside: " + ec.message();
    return std::nullopt;
  }
  // A journal left behind would be replayed into the fresh file.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path journal = file.string() + suffix;
    if (fs::exists(journal, ec)) fs::rename(journal, aside.string() + suffix, ec);
  }
  return aside;
}

int QueryText(sqlite3* db, const char* sql, std::string& answer) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    answer = text ? text : "";
    rc = SQLITE_OK;
  }
  sqlite3_finalize(raw);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs the lookup of `key` and hands the row, if there is one, to `onRow`.
template <class OnRow>
void ReadRow(sqlite3_stmt* select, Log& log, std::string_view key, OnRow&& onRow) {
  if (!select) return;
  StatementUse use(select);
  if (sqlite3_bind_text64(select, 1, TextOf(key), key.size(), SQLITE_STATIC, SQLITE_UTF8) !=
      SQLITE_OK) {
    return;
  }
  const int rc = sqlite3_step(select);
  if (rc == SQLITE_ROW) {
    onRow(select);
  } else if (rc != SQLITE_DONE) {
    log.Print("Preferences: cannot read \"", key, "\": ", Describe(sqlite3_db_handle(select), rc));
  }
}

}  // namespace

void PreferenceStore::CloseDatabase::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void PreferenceStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

PreferenceStore::PreferenceStore(const fs::path& file, Log& log) : log_(log) {
  if (file.empty()) {
    OpenInMemory({});
    return;
  }
  OpenFile(file);
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::OpenFile(const fs::path& file) {
  std::string error;
  if (!CreateFolder(file.parent_path(), error)) {
    OpenInMemory(error);
    return;
  }
  // The second round runs only on a fresh file, after the damaged one was set aside.
  for (int round = 0; round < 2; ++round) {
    if (!CreateOwnerOnlyFile(file, error)) break;
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
      error = Describe(raw, rc);
      break;
    }
    bool damaged = false;
    if (Prepare(std::move(db), error, damaged)) return;
    if (!damaged || round > 0) break;
    const std::optional<fs::path> aside = SetAside(file, error);
    if (!aside) break;
    log_.Print("Preferences: ", file.string(), " is damaged (", error, "); set aside as ",
               aside->string(), ", starting a fresh one");
  }
  OpenInMemory("cannot use " + file.string() + " (" + error + ")");
}

void PreferenceStore::OpenInMemory(std::string_view reason) {
  if (!reason.empty()) {
    log_.Print("Preferences: ", reason,
               "; keeping preferences in memory for this session, they will not be saved");
  }
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  Database db(raw);
  std::string error = Describe(raw, rc);
  bool damaged = false;
  if (rc == SQLITE_OK && Prepare(std::move(db), error, damaged)) return;
  log_.Print("Preferences: cannot keep preferences even in memory (", error,
             "); every read answers its default");
}

bool PreferenceStore::Prepare(Database db, std::string& error, bool& damaged) {
  sqlite3* handle = db.get();
  sqlite3_extended_result_codes(handle, 1);
  // Another copy of the game may hold the lock for the length of one small write.
  sqlite3_busy_timeout(handle, 50);
  const auto fail = [&](int rc, bool damage) {
    error = Describe(handle, rc);
    damaged = damage || IsDamage(rc);
    return false;
  };

  std::string answer;
  int rc = QueryText(handle, "PRAGMA quick_check", answer);
  if (rc != SQLITE_OK) return fail(rc, false);
  if (answer != "ok") {
    error = "integrity check: " + answer;
    damaged = true;
    return false;
  }
  if (sqlite3_db_readonly(handle, "main") == 1) {
    error = "the file is read-only";
    return false;
  }
  // A database that holds another table of this name is not ours: it is set aside like
  // damage, before anything has been written to it.
  rc = sqlite3_exec(handle, kCreateTable, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, (rc & 0xff) == SQLITE_ERROR);
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  rc = sqlite3_prepare_v3(handle, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select, nullptr);
  Statement selectOwner(select);
  if (rc != SQLITE_OK) return fail(rc, (rc & 0xff) == SQLITE_ERROR);
  rc = sqlite3_prepare_v3(handle, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
  Statement upsertOwner(upsert);
  if (rc != SQLITE_OK) return fail(rc, (rc & 0xff) == SQLITE_ERROR);
  // Only now that the file is known to be ours may its journal mode change.
  // WAL with synchronous=NORMAL: a commit has been handed to the operating system when it
  // returns, which a killed process cannot take back; only a power cut may lose the last few
  // commits, and the file stays consistent even then. FULL would add an fsync to every write.
  rc = QueryText(handle, "PRAGMA journal_mode=WAL", answer);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(handle, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, false);

  db_ = std::move(db);
  select_ = std::move(selectOwner);
  upsert_ = std::move(upsertOwner);
  return true;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  int result = defaultValue;
  ReadRow(select_.get(), log_, key, [&](sqlite3_stmt* row) {
    if (sqlite3_column_int(row, 0) != kInt || sqlite3_column_type(row, 1) != SQLITE_INTEGER) {
      return;
    }
    const sqlite3_int64 value = sqlite3_column_int64(row, 1);
    if (value >= INT_MIN && value <= INT_MAX) result = static_cast<int>(value);
  });
  return result;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  float result = defaultValue;
  ReadRow(select_.get(), log_, key, [&](sqlite3_stmt* row) {
    if (sqlite3_column_int(row, 0) != kFloat) return;
    switch (sqlite3_column_type(row, 1)) {
      case SQLITE_FLOAT:
        result = static_cast<float>(sqlite3_column_double(row, 1));
        break;
      case SQLITE_NULL:  // SQLite keeps a NaN as NULL
        result = std::numeric_limits<float>::quiet_NaN();
        break;
      default:
        break;
    }
  });
  return result;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string result(defaultValue);
  ReadRow(select_.get(), log_, key, [&](sqlite3_stmt* row) {
    if (sqlite3_column_int(row, 0) != kText || sqlite3_column_type(row, 1) != SQLITE_TEXT) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    result.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 1)));
  });
  return result;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  bool found = false;
  ReadRow(select_.get(), log_, key, [&](sqlite3_stmt*) { found = true; });
  return found;
}

void PreferenceStore::Write(std::string_view key, int type, const auto& bindValue) {
  if (!upsert_) {
    log_.Print("Preferences: cannot save \"", key, "\": no database");
    return;
  }
  sqlite3_stmt* upsert = upsert_.get();
  StatementUse use(upsert);
  int rc = sqlite3_bind_text64(upsert, 1, TextOf(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, type);
  if (rc == SQLITE_OK) rc = bindValue(upsert);
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
  if (rc != SQLITE_DONE) {
    log_.Print("Preferences: cannot save \"", key, "\": ", Describe(db_.get(), rc));
  }
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  Write(key, kInt, [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  Write(key, kFloat, [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, value); });
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Write(key, kText, [value](sqlite3_stmt* s) {
    return sqlite3_bind_text64(s, 3, TextOf(value), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  });
}

}  // namespace engine

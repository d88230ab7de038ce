#include <sqlite3.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/prefs/PreferenceStoreState.h"

// Verify: a database becomes the store only when it is sound, holds exactly our one table and
// every checksum matches; a new one or one of the first version is given what it lacks first.
namespace engine::prefs {

namespace {

// `value` has no declared type, so SQLite keeps every value in the storage class it was bound
// with (a declared type would turn the text "7" into the integer 7). The checksum is what adding
// a column to the table of the first version gives, so that both read alike.
constexpr const char* kCreateTable =
    "CREATE TABLE preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value, checksum INTEGER"
    ") WITHOUT ROWID";
// The table as the first version wrote it, without checksums.
constexpr const char* kFirstTable =
    "CREATE TABLE preferences ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";
constexpr const char* kAddChecksum = "ALTER TABLE preferences ADD COLUMN checksum INTEGER";
constexpr const char* kSelect = "SELECT type, value, checksum FROM preferences WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value, checksum FROM preferences";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO preferences (key, type, value, checksum) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kSetChecksum = "UPDATE preferences SET checksum = ?2 WHERE key = ?1";

Verdict Failed(sqlite3* handle, int rc, std::string& error) {
  error = Describe(handle, rc);
  return IsDamage(rc) ? Verdict::kDamaged : Verdict::kUnusable;
}

Verdict Damaged(std::string why, std::string& error) {
  error = std::move(why);
  return Verdict::kDamaged;
}

// Exactly one object: our table, as this version or the first one made it.
Verdict CheckSchema(sqlite3* handle, Shape& shape, std::string& error) {
  int rc = SQLITE_OK;
  Statement schema = Prepare(handle, "SELECT type, name, sql FROM sqlite_master", rc);
  if (rc != SQLITE_OK) return Failed(handle, rc, error);
  int objects = 0;
  while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
    ++objects;
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 1));
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 2));
    const std::string text = sql ? sql : "";
    const bool table =
        type && std::strcmp(type, "table") == 0 && name && std::strcmp(name, "preferences") == 0;
    if (table && text == kCreateTable) {
      shape.current = true;
    } else if (table && text == kFirstTable) {
      shape.first = true;
    } else {
      return Damaged(std::string("the schema is not ours: ") + (type ? type : "?") + " " +
                         (name ? name : "?") + (text.empty() ? "" : ": " + text),
                     error);
    }
  }
  if (rc != SQLITE_DONE) return Failed(handle, rc, error);
  if (objects > 1) {
    return Damaged(
        "the schema is not ours: " + std::to_string(objects) + " objects where one table belongs",
        error);
  }
  return Verdict::kOk;
}

// The store's identity and the length of the file in pages.
Verdict ReadCounts(sqlite3* handle, Shape& shape, std::string& error) {
  std::string answer;
  int rc = QueryText(handle, "PRAGMA user_version", answer);
  if (rc != SQLITE_OK) return Failed(handle, rc, error);
  shape.identity = static_cast<uint32_t>(std::strtoll(answer.c_str(), nullptr, 10));
  rc = QueryText(handle, "PRAGMA page_count", answer);
  if (rc != SQLITE_OK) return Failed(handle, rc, error);
  shape.pages = std::strtoll(answer.c_str(), nullptr, 10);
  return Verdict::kOk;
}

Verdict CheckChecksums(sqlite3* handle, uint32_t identity, std::string& error) {
  int rc = SQLITE_OK;
  Statement all = Prepare(handle, kSelectAll, rc);
  if (rc != SQLITE_OK) return Failed(handle, rc, error);
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    const std::string key = KeyOf(all.get());
    if (!ChecksumMatches(all.get(), 1, identity, key, ReadStored(all.get(), 2))) {
      return Damaged("the checksum of \"" + key + "\" does not match its value", error);
    }
  }
  return rc == SQLITE_DONE ? Verdict::kOk : Failed(handle, rc, error);
}

// Gives every row of the first version's table its checksum under `identity`.
int AddChecksums(sqlite3* handle, uint32_t identity) {
  int rc = SQLITE_OK;
  Statement all = Prepare(handle, kSelectAll, rc);
  Statement update = rc == SQLITE_OK ? Prepare(handle, kSetChecksum, rc) : nullptr;
  while (rc == SQLITE_OK && (rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    const std::string key = KeyOf(all.get());
    const int64_t sum =
        ChecksumOf(identity, key, sqlite3_column_int64(all.get(), 1), ReadStored(all.get(), 2));
    StatementUse use(update.get());
    sqlite3_bind_text64(update.get(), 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_int64(update.get(), 2, sum);
    rc = sqlite3_step(update.get());
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  return rc;
}

}  // namespace

Verdict CheckShape(sqlite3* handle, Shape& shape, std::string& error) {
  std::string answer;
  const int rc = QueryText(handle, "PRAGMA quick_check", answer);
  if (rc != SQLITE_OK) return Failed(handle, rc, error);
  if (answer != "ok") return Damaged("integrity check: " + answer, error);
  Verdict verdict = CheckSchema(handle, shape, error);
  if (verdict == Verdict::kOk) verdict = ReadCounts(handle, shape, error);
  if (verdict != Verdict::kOk || !shape.current) return verdict;
  if (shape.identity == 0) {
    return Damaged("the table has checksums but the database no identity", error);
  }
  return CheckChecksums(handle, shape.identity, error);
}

}  // namespace engine::prefs

namespace engine {

using namespace prefs;

Verdict PreferenceStore::State::Adopt(Database candidate, bool onDiskFile, bool mayBeNew,
                                      std::string& error) {
  sqlite3* handle = candidate.get();
  // Another copy of the game may hold the lock for the length of one small write.
  sqlite3_busy_timeout(handle, 50);
  Shape shape;
  const Verdict checked = CheckShape(handle, shape, error);
  if (checked != Verdict::kOk) return checked;
  // A table that is gone is lost progress, not a first start: only a file without a single
  // page (as the first launch creates it) may begin a new store.
  if (!shape.current && !shape.first && !(mayBeNew && shape.pages == 0)) {
    error = shape.pages == 0 ? "it is empty" : "it holds no table of preferences";
    return Verdict::kDamaged;
  }
  uint32_t id = shape.identity;
  if (!shape.current) {
    const Verdict given = GiveIdentity(handle, shape.first, id, error);
    if (given != Verdict::kOk) return given;
  }

  int rc = SQLITE_OK;
  if (onDiskFile) {
    // WAL with synchronous=NORMAL: a commit has been handed to the operating system when it
    // returns, which a killed process cannot take back; only a power cut may lose the last few
    // commits, and the file stays consistent even then. FULL would add an fsync to every write.
    std::string answer;
    rc = QueryText(handle, "PRAGMA journal_mode=WAL", answer);
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(handle, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failed(handle, rc, error);
  }
  Statement selectOwner = Prepare(handle, kSelect, rc, SQLITE_PREPARE_PERSISTENT);
  if (rc != SQLITE_OK) return Failed(handle, rc, error);
  Statement upsertOwner = Prepare(handle, kUpsert, rc, SQLITE_PREPARE_PERSISTENT);
  if (rc != SQLITE_OK) return Failed(handle, rc, error);

  // From here on the database is known to be ours: closing it may move its journal in.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  Close();
  db = std::move(candidate);
  select = std::move(selectOwner);
  upsert = std::move(upsertOwner);
  identity = id;
  onDisk = onDiskFile;
  return Verdict::kOk;
}

// A new database, or one of the first version: both get an identity, and the first version's
// rows their checksums, in one transaction, so a kill leaves either state whole.
Verdict PreferenceStore::State::GiveIdentity(sqlite3* handle, bool first, uint32_t& id,
                                             std::string& error) {
  while (id == 0) sqlite3_randomness(sizeof id, &id);
  int rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(handle, first ? kAddChecksum : kCreateTable, nullptr, nullptr, nullptr);
  const std::string setId = "PRAGMA user_version = " + std::to_string(static_cast<int32_t>(id));
  if (rc == SQLITE_OK) rc = sqlite3_exec(handle, setId.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && first) rc = AddChecksums(handle, id);
  if (rc == SQLITE_OK) rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const Verdict verdict = Failed(handle, rc, error);
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return verdict;
  }
  if (first) log.Warn("Preferences: added a checksum to every value of ", file.string());
  return Verdict::kOk;
}

}  // namespace engine

/*
 * Turns each typed get or set into one run of a prepared statement. Getters go through Lookup,
 * which reads the row into the shared buffer `read`, checks it and hands back a pointer that the
 * next lookup overwrites. Setters wrap the value with StoredOf and pass through CanWrite to
 * Upsert, singly in Write or inside one transaction in WriteAll. ChecksumOf serves both
 * directions, so a row verifies only while writing and reading hash the same fields in the same
 * order.
 */
#include <sqlite3.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/prefs/PreferenceStoreState.h"
#include "engine/prefs/StoreWorker.h"

// Values: each row is read back only when its checksum matches, and written with the checksum
// of what SQLite keeps.
namespace engine {

using namespace prefs;

// Both the type column and the storage class must say integer, otherwise the default is returned.
// A stored 3000000000 is above INT_MAX (2147483647), so it gives the default too instead of a
// wrapped number.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  int64_t type = 0;
  const Stored* value = state_->Lookup(key, type);
  if (!value || type != kInt || value->storage != SQLITE_INTEGER) return defaultValue;
  if (value->integer < INT_MIN || value->integer > INT_MAX) {
    // emplace succeeds only the first time for a key, so a getter called every frame logs once.
    if (state_->outOfRangeSaid.emplace(key).second) {
      state_->log.Warn("Preferences: ", key, " holds ", value->integer,
                       ", beyond an integer; reading it as ", defaultValue);
    }
    return defaultValue;
  }
  return static_cast<int>(value->integer);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  int64_t type = 0;
  const Stored* value = state_->Lookup(key, type);
  if (!value || type != kFloat) return defaultValue;
  if (value->storage == SQLITE_FLOAT) return static_cast<float>(value->real);
  // StoredOf turns a NaN into NULL, so NULL under kFloat is a saved NaN and not a missing value.
  if (value->storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string text;
  ReadString(key, text, defaultValue);
  return text;
}

void PreferenceStore::ReadString(std::string_view key, std::string& into,
                                 std::string_view defaultValue) const {
  int64_t type = 0;
  const Stored* value = state_->Lookup(key, type);
  if (!value || type != kText || value->storage != SQLITE_TEXT) {
    into.assign(defaultValue);
    return;
  }
  into.assign(value->text);
}

// True for a key of any type: after SetString, HasKey is true while GetInt still returns its
// default.
bool PreferenceStore::HasKey(std::string_view key) const {
  int64_t type = 0;
  return state_->Lookup(key, type) != nullptr;
}

// Moves on every attempted write, even one that fails or stores an equal value, and when a damaged
// file is replaced. A batch that isn't empty counts once.
uint64_t PreferenceStore::changes() const {
  return state_->changes;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  state_->Write(key, kInt, StoredOf(value));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  state_->Write(key, kFloat, StoredOf(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  state_->Write(key, kText, StoredOf(value));
}

bool PreferenceStore::Commit(const Batch& batch) {
  return state_->WriteAll(batch);
}

// Null means absent, unreadable or failed alike. Damage in a file on disk earns one recovery and a
// second attempt; `select` is tested again because reopening may leave no statement.
const Stored* PreferenceStore::State::Lookup(std::string_view key, int64_t& type) {
  if (worker) worker->PassMessages(log);
  for (int attempt = 0; attempt < 2 && select; ++attempt) {
    std::string damage;
    {
      sqlite3_stmt* statement = select.get();
      StatementUse use(statement);
      // SQLITE_STATIC makes SQLite use the key's bytes in place, so they must stay unchanged until
      // the statement has finished with them.
      if (sqlite3_bind_text64(statement, 1, TextOf(key), key.size(), SQLITE_STATIC, SQLITE_UTF8) !=
          SQLITE_OK) {
        return nullptr;
      }
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) return nullptr;
      if (rc == SQLITE_ROW) {
        ReadStored(statement, 1, read);
        if (ChecksumMatches(statement, 0, identity, key, read)) {
          type = sqlite3_column_int64(statement, 0);
          return &read;
        }
        damage = "the checksum of \"" + std::string(key) + "\" does not match its value";
      } else {
        damage = Describe(db.get(), rc);
        // An error that isn't damage leaves `damage` empty, so the lookup gives up below without
        // setting the file aside.
        if (!IsDamage(rc)) damage.clear();
      }
      log.Warn("Preferences: cannot read \"", key, "\" from ",
               onDisk ? file.string() : std::string("memory"), ": ",
               damage.empty() ? Describe(db.get(), rc) : damage);
    }
    // A database in memory has no file to set aside, and damage on the second attempt ends the
    // lookup rather than starting another restore.
    if (damage.empty() || !onDisk || attempt > 0) return nullptr;
    // Damage found while playing is met as at open: the file goes aside for its newest backup,
    // kept as it lies (its journal is not moved in).
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The restored backup may hold other values, so whoever compares changes() must see a
    // difference.
    ++changes;
    Close();
    SetAsideAndRestore(damage);
    OpenFile();
  }
  return nullptr;
}

// A read-only store still passes when it has an `upsert` statement; only its first write is warned
// about.
bool PreferenceStore::State::CanWrite(std::string_view key) {
  ++changes;
  if (worker) worker->PassMessages(log);
  if (readOnly && !unsavedSaid) {
    unsavedSaid = true;
    log.Warn("Preferences: cannot save \"", key, "\" in ", file.string(),
             "; this change and later ones are kept until the game closes");
  }
  if (upsert) return true;
  log.Warn("Preferences: cannot save \"", key, "\": no database");
  return false;
}

void PreferenceStore::State::Write(std::string_view key, int type, const StoredView& value) {
  if (!CanWrite(key)) return;
  const int rc = Upsert(key, type, value);
  if (rc != SQLITE_DONE) {
    log.Warn("Preferences: cannot save \"", key, "\": ", Describe(db.get(), rc));
  }
}

// Success is SQLITE_DONE, not SQLITE_OK. The first bind that fails skips the remaining steps and
// its code is returned.
int PreferenceStore::State::Upsert(std::string_view key, int type, const StoredView& value) {
  sqlite3_stmt* statement = upsert.get();
  StatementUse use(statement);
  int rc = sqlite3_bind_text64(statement, 1, TextOf(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, type);
  if (rc == SQLITE_OK) {
    switch (value.storage) {
      case SQLITE_INTEGER:
        rc = sqlite3_bind_int64(statement, 3, value.integer);
        break;
      case SQLITE_FLOAT:
        rc = sqlite3_bind_double(statement, 3, value.real);
        break;
      case SQLITE_TEXT:
        rc = sqlite3_bind_text64(statement, 3, TextOf(value.text), value.text.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
        break;
      default:
        rc = sqlite3_bind_null(statement, 3);
        break;
    }
  }
  // Hashes the same `value` that was bound above; a different storage class in either place would
  // make the row fail its next read.
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_int64(statement, 4, ChecksumOf(identity, key, type, value));
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  return rc;
}

bool PreferenceStore::State::WriteAll(const Batch& batch) {
  // Returning here leaves the change counter alone and guarantees that batch[0] exists below.
  if (batch.empty()) return true;
  if (!CanWrite(batch[0].key)) return false;
  sqlite3* handle = db.get();
  // IMMEDIATE takes the write lock at once, so a busy database refuses here and not after some
  // rows are written.
  int rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  std::string_view failed = batch[0].key;
  for (size_t i = 0; rc == SQLITE_OK && i < batch.size(); ++i) {
    const PreferenceBatch::Write& write = batch[i];
    failed = write.key;
    int type = 0;
    const StoredView value = StoredOf(write, type);
    rc = Upsert(write.key, type, value);
    // The loop runs on only while rc is SQLITE_OK, so without this it would stop after the first
    // row.
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    failed = "the change";
  }
  // Taken before the rollback, which would replace the connection's error message with its own.
  const std::string why = Describe(handle, rc);
  // SQLite ends the transaction itself after some errors, and a failed BEGIN never started one;
  // autocommit is then on and there is nothing to roll back.
  if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  log.Warn("Preferences: cannot save \"", failed, "\" with ", batch.size() - 1,
           " other values, so none of them: ", why);
  return false;
}

}  // namespace engine

namespace engine::prefs {

namespace {

// The checksum kept with each row: FNV-1a over the store's identity, the key, the type and the
// value in the storage class SQLite keeps it in. One changed byte always changes it, and the
// identity makes a page of another store's database fail here even when it is sound there.
class Checksum {
 public:
  explicit Checksum(uint32_t identity) { Add(&identity, sizeof identity); }
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The multiplier is odd, so multiplying modulo 2^64 loses nothing and two different hashes
    // stay different through the same later bytes.
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
  }
  void AddNumber(uint64_t n) { Add(&n, sizeof n); }
  // The length goes first so that the end of a text can't pass for the start of the field after
  // it.
  void AddText(std::string_view text) {
    AddNumber(text.size());
    Add(text.data(), text.size());
  }
  int64_t value() const { return std::bit_cast<int64_t>(hash_); }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

StoredView StoredOf(int value) {
  StoredView v;
  v.storage = SQLITE_INTEGER;
  v.integer = value;
  return v;
}

StoredView StoredOf(float value) {
  // SQLite keeps a NaN as NULL; the checksum is of what it keeps.
  StoredView v;
  // The storage left in `v` must be SQLITE_NULL, because the checksum includes it and reading back
  // sees that class.
  if (std::isnan(value)) return v;
  v.storage = SQLITE_FLOAT;
  // Widening is exact: 0.1f is kept as about 0.10000000149, and GetFloat narrows it back to the
  // same float.
  v.real = value;
  return v;
}

StoredView StoredOf(std::string_view value) {
  StoredView v;
  v.storage = SQLITE_TEXT;
  v.text = value;
  return v;
}

StoredView StoredOf(const PreferenceBatch::Write& write, int& type) {
  switch (write.kind) {
    case PreferenceBatch::Kind::Int:
      type = kInt;
      return StoredOf(write.integer);
    case PreferenceBatch::Kind::Float:
      type = kFloat;
      return StoredOf(write.real);
    case PreferenceBatch::Kind::Text:
      break;
  }
  type = kText;
  return StoredOf(write.text);
}

// The order and width of these fields are part of the saved format: change them and existing rows
// no longer match. The storage class is hashed because integer 0 and real 0.0 have identical bits.
int64_t ChecksumOf(uint32_t identity, std::string_view key, int64_t type, const StoredView& v) {
  Checksum sum(identity);
  sum.AddText(key);
  sum.AddNumber(static_cast<uint64_t>(type));
  sum.AddNumber(static_cast<uint64_t>(v.storage));
  switch (v.storage) {
    case SQLITE_INTEGER:
      sum.AddNumber(static_cast<uint64_t>(v.integer));
      break;
    case SQLITE_FLOAT:
      sum.AddNumber(std::bit_cast<uint64_t>(v.real));
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      sum.AddText(v.text);
      break;
    default:
      break;
  }
  return sum.value();
}

void ReadStored(sqlite3_stmt* row, int column, Stored& v) {
  // The class is asked before any value is fetched, since a fetch may convert the column and leave
  // its type undefined.
  v.storage = sqlite3_column_type(row, column);
  v.integer = 0;
  v.real = 0.0;
  v.text.clear();
  switch (v.storage) {
    case SQLITE_INTEGER:
      v.integer = sqlite3_column_int64(row, column);
      break;
    case SQLITE_FLOAT:
      v.real = sqlite3_column_double(row, column);
      break;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
      // The byte count is taken after the text is fetched, so it measures the UTF-8 form, and it
      // keeps any zero bytes inside the text.
      v.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, column)));
      break;
    }
    // No setter writes a blob, but one is read so its checksum can be tested; GetString then
    // returns the default for it.
    case SQLITE_BLOB: {
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(row, column));
      v.text.assign(blob ? blob : "", static_cast<size_t>(sqlite3_column_bytes(row, column)));
      break;
    }
    default:
      break;
  }
}

Stored ReadStored(sqlite3_stmt* row, int column) {
  Stored v;
  ReadStored(row, column, v);
  return v;
}

// Expects the key in column 0 of the row.
std::string KeyOf(sqlite3_stmt* row) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
}

// Relies on type, value and checksum being adjacent: typeColumn 0 puts the checksum in column 2,
// typeColumn 1 in column 3. A NULL checksum fails instead of being read as 0.
bool ChecksumMatches(sqlite3_stmt* row, int typeColumn, uint32_t identity, std::string_view key,
                     const StoredView& value) {
  return sqlite3_column_type(row, typeColumn + 2) == SQLITE_INTEGER &&
         sqlite3_column_int64(row, typeColumn + 2) ==
             ChecksumOf(identity, key, sqlite3_column_int64(row, typeColumn), value);
}

}  // namespace engine::prefs

#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceStore.h"

// What the parts of the preference store share: the SQLite handles as the store uses them, how
// a value is stored and checked, the checks of a database, and the state of an open store. Only
// the store's own files include it.
namespace engine::prefs {

// The type a row was written with; a read with another type answers its default.
inline constexpr int kInt = 1;
inline constexpr int kFloat = 2;
inline constexpr int kText = 3;

// --- SQLite handles ---

// A string_view may point nowhere when it is empty; SQLite would bind that as NULL.
inline const char* TextOf(std::string_view text) {
  return text.data() ? text.data() : "";
}

inline bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

inline std::string Describe(sqlite3* db, int code) {
  if (db && sqlite3_errcode(db) == code) return sqlite3_errmsg(db);
  return sqlite3_errstr(code);
}

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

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

Database Open(const std::string& name, int flags, int& rc);
Statement Prepare(sqlite3* db, const char* sql, int& rc, unsigned flags = 0);
// The first column of the first row (empty when there is none).
int QueryText(sqlite3* db, const char* sql, std::string& answer);
// Copies a whole database into a fresh one in memory with SQLite's online backup.
Database CopyIntoMemory(sqlite3* source, std::string& error);
// Reads a whole database file into memory; `asItLies` reads the file alone, without its
// journal and without creating anything next to it.
Database ReadIntoMemory(const std::filesystem::path& file, bool asItLies, std::string& error,
                        int& rc);

// --- Values and their checksums ---

// A value as SQLite holds it: the storage class and its contents.
struct Stored {
  int storage = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0.0;
  std::string text;  // text and blobs
};

// A value on its way in or being checked, its text the caller's: a write copies nothing.
struct StoredView {
  int storage = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0.0;
  std::string_view text;

  StoredView() = default;
  StoredView(const Stored& v)
      : storage(v.storage), integer(v.integer), real(v.real), text(v.text) {}
};

StoredView StoredOf(int value);
StoredView StoredOf(float value);
StoredView StoredOf(std::string_view value);
// The value of one write of a batch, with the type its row is given.
StoredView StoredOf(const PreferenceBatch::Write& write, int& type);

// The checksum kept with a row: it covers the store's identity, the key, the type and the value.
int64_t ChecksumOf(uint32_t identity, std::string_view key, int64_t type, const StoredView& v);
// Reads the value in `column` of `row` into `v`, which keeps its room for the next read.
void ReadStored(sqlite3_stmt* row, int column, Stored& v);
Stored ReadStored(sqlite3_stmt* row, int column);
// The key in the first column of `row`.
std::string KeyOf(sqlite3_stmt* row);
// Whether the checksum two columns after `typeColumn` is that of `key` and `value`.
bool ChecksumMatches(sqlite3_stmt* row, int typeColumn, uint32_t identity, std::string_view key,
                     const StoredView& value);

// --- Checks of a database ---

enum class Verdict { kOk, kDamaged, kUnusable };

// What a database holds, as far as the store cares.
struct Shape {
  bool current = false;  // our table, with checksums
  bool first = false;    // the first version's table, without them
  uint32_t identity = 0;
  int64_t pages = 0;
};

// Checks a database without changing it: sound pages, exactly our one table and nothing else
// (no index, trigger or view, no other column or constraint: a table that merely looks alike
// may drop writes or read the oldest of many rows), and every checksum.
Verdict CheckShape(sqlite3* handle, Shape& shape, std::string& error);

using Keys = std::set<std::string, std::less<>>;

class Worker;

}  // namespace engine::prefs

namespace engine {

struct PreferenceStore::State {
  explicit State(Log& l);
  ~State();

  // Open and verify (StoreOpen.cpp, StoreVerify.cpp).
  void OpenFile();
  void OpenReadOnly(std::string_view why);
  void OpenInMemory(std::string_view reason);
  // `mayBeNew`: a file without a page may become a new store (the main file at its open).
  prefs::Verdict Adopt(prefs::Database candidate, bool onDiskFile, bool mayBeNew,
                       std::string& error);
  void Close();
  // Backup and restore (StoreBackup.cpp).
  bool RestoreBackup(std::string_view why);
  bool LoadBackupIntoMemory();
  std::optional<std::filesystem::path> GoodBackup();
  void SetAsideAndRestore(std::string_view why);
  // The worker (StoreWorker.cpp).
  void StartWorker();
  // Values (StoreValues.cpp).
  // The value of `key` in `read`, good until the next lookup; null when there is none.
  const prefs::Stored* Lookup(std::string_view key, int64_t& type);
  bool CanWrite(std::string_view key);
  void Write(std::string_view key, int type, const prefs::StoredView& value);
  int Upsert(std::string_view key, int type, const prefs::StoredView& value);
  bool WriteAll(const Batch& batch);

  Log& log;
  std::filesystem::path file;  // empty: memory only
  bool onDisk = false;         // the connection is to the file itself
  bool readOnly = false;       // the file cannot be written: changes stay in memory
  bool unsavedSaid = false;
  bool backedUp = false;  // at most one backup a launch
  // Keys whose stored integer lies outside an int: each is said once, and the stored value is
  // left as it is until the game writes a new one.
  prefs::Keys outOfRangeSaid;
  uint32_t identity = 0;
  uint64_t changes = 0;  // writes and restores so far
  // The value the last lookup found, kept for its room: the saved run is read back in play, and
  // a fresh copy of it would go to the heap each time.
  prefs::Stored read;
  // Declared before the statements, so that they are finalised before it closes.
  prefs::Database db;
  // Kept prepared for the life of the store: a read or a write is one bind and one step.
  prefs::Statement select;
  prefs::Statement upsert;
  std::unique_ptr<prefs::Worker> worker;

 private:
  // The steps of OpenFile, in their order.
  bool MayWriteFile() const;
  void SetAsideWhatIsNoDatabase();
  bool SetAsideBadJournal(bool& journalAside);
  void RestoreMissingOrEmpty();
  void OpenForWriting(bool journalAside, std::string& error);
  prefs::Verdict OpenWritable(std::string& error);
  bool SetJournalAside(std::string_view error);
  // The steps of Adopt.
  prefs::Verdict GiveIdentity(sqlite3* handle, bool first, uint32_t& id, std::string& error);
};

}  // namespace engine

#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/prefs/StoreFiles.h"

namespace engine {

namespace fs = std::filesystem;
using namespace prefs;

namespace {

// The type a row was written with; a read with another type answers its default.
constexpr int kInt = 1;
constexpr int kFloat = 2;
constexpr int kText = 3;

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

// The journal is moved into the database once it holds this many pages, as SQLite itself does.
constexpr int kCheckpointFrames = 1000;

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

Statement Prepare(sqlite3* db, const char* sql, int& rc, unsigned flags = 0) {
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

// The checksum kept with each row: FNV-1a over the store's identity, the key, the type and the
// value in the storage class SQLite keeps it in. One changed byte always changes it, and the
// identity makes a page of another store's database fail here even when it is sound there.
class Checksum {
 public:
  explicit Checksum(uint32_t identity) { Add(&identity, sizeof identity); }
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
  }
  void AddNumber(uint64_t n) { Add(&n, sizeof n); }
  void AddText(std::string_view text) {
    AddNumber(text.size());
    Add(text.data(), text.size());
  }
  int64_t value() const { return std::bit_cast<int64_t>(hash_); }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

// A value as SQLite holds it: the storage class and its contents.
struct Stored {
  int storage = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0.0;
  std::string text;  // text and blobs
};

Stored StoredOf(int value) {
  return Stored{.storage = SQLITE_INTEGER, .integer = value, .real = 0.0, .text = {}};
}

Stored StoredOf(float value) {
  // SQLite keeps a NaN as NULL; the checksum is of what it keeps.
  if (std::isnan(value)) return Stored{};
  return Stored{.storage = SQLITE_FLOAT, .integer = 0, .real = value, .text = {}};
}

Stored StoredOf(std::string value) {
  return Stored{.storage = SQLITE_TEXT, .text = std::move(value)};
}

template <class... Kinds>
Stored StoredOf(const std::variant<Kinds...>& value) {
  return std::visit([](const auto& v) { return StoredOf(v); }, value);
}

template <class... Kinds>
int TypeOf(const std::variant<Kinds...>& value) {
  constexpr int kTypes[] = {kInt, kFloat, kText};
  return kTypes[value.index()];
}

int64_t ChecksumOf(uint32_t identity, std::string_view key, int64_t type, const Stored& v) {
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

Stored ReadStored(sqlite3_stmt* row, int column) {
  Stored v;
  v.storage = sqlite3_column_type(row, column);
  switch (v.storage) {
    case SQLITE_INTEGER:
      v.integer = sqlite3_column_int64(row, column);
      break;
    case SQLITE_FLOAT:
      v.real = sqlite3_column_double(row, column);
      break;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
      v.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, column)));
      break;
    }
    case SQLITE_BLOB: {
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(row, column));
      v.text.assign(blob ? blob : "", static_cast<size_t>(sqlite3_column_bytes(row, column)));
      break;
    }
    default:
      break;
  }
  return v;
}

std::string KeyOf(sqlite3_stmt* row) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
}

bool ChecksumMatches(sqlite3_stmt* row, int typeColumn, uint32_t identity, std::string_view key,
                     const Stored& value) {
  return sqlite3_column_type(row, typeColumn + 2) == SQLITE_INTEGER &&
         sqlite3_column_int64(row, typeColumn + 2) ==
             ChecksumOf(identity, key, sqlite3_column_int64(row, typeColumn), value);
}

// Copies a whole database into a fresh one in memory with SQLite's online backup.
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

// Reads a whole database file into memory; `asItLies` reads the file alone, without its
// journal and without creating anything next to it.
Database ReadIntoMemory(const fs::path& file, bool asItLies, std::string& error, int& rc) {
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
Verdict CheckShape(sqlite3* handle, Shape& shape, std::string& error) {
  const auto fail = [&](int rc) {
    error = Describe(handle, rc);
    return IsDamage(rc) ? Verdict::kDamaged : Verdict::kUnusable;
  };
  const auto damaged = [&](std::string why) {
    error = std::move(why);
    return Verdict::kDamaged;
  };
  std::string answer;
  int rc = QueryText(handle, "PRAGMA quick_check", answer);
  if (rc != SQLITE_OK) return fail(rc);
  if (answer != "ok") return damaged("integrity check: " + answer);
  {
    Statement schema = Prepare(handle, "SELECT type, name, sql FROM sqlite_master", rc);
    if (rc != SQLITE_OK) return fail(rc);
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
        return damaged(std::string("the schema is not ours: ") + (type ? type : "?") + " " +
                       (name ? name : "?") + (text.empty() ? "" : ": " + text));
      }
    }
    if (rc != SQLITE_DONE) return fail(rc);
    if (objects > 1)
      return damaged("the schema is not ours: " + std::to_string(objects) +
                     " objects where one table belongs");
  }
  rc = QueryText(handle, "PRAGMA user_version", answer);
  if (rc != SQLITE_OK) return fail(rc);
  shape.identity = static_cast<uint32_t>(std::strtoll(answer.c_str(), nullptr, 10));
  rc = QueryText(handle, "PRAGMA page_count", answer);
  if (rc != SQLITE_OK) return fail(rc);
  shape.pages = std::strtoll(answer.c_str(), nullptr, 10);
  if (!shape.current) return Verdict::kOk;
  if (shape.identity == 0) return damaged("the table has checksums but the database no identity");
  Statement all = Prepare(handle, kSelectAll, rc);
  if (rc != SQLITE_OK) return fail(rc);
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    const std::string key = KeyOf(all.get());
    if (!ChecksumMatches(all.get(), 1, shape.identity, key, ReadStored(all.get(), 2))) {
      return damaged("the checksum of \"" + key + "\" does not match its value");
    }
  }
  return rc == SQLITE_DONE ? Verdict::kOk : fail(rc);
}

using Keys = std::set<std::string, std::less<>>;

Keys KeysOf(sqlite3* db) {
  Keys keys;
  int rc = SQLITE_OK;
  Statement all = Prepare(db, "SELECT key FROM preferences", rc);
  while (rc == SQLITE_OK && sqlite3_step(all.get()) == SQLITE_ROW) keys.insert(KeyOf(all.get()));
  return keys;
}

// The keys of a sound store at `file`; none when the file is missing, damaged or not ours.
std::optional<Keys> SoundKeys(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  int rc = SQLITE_OK;
  std::string error;
  Database copy = ReadIntoMemory(file, true, error, rc);
  Shape shape;
  if (!copy || CheckShape(copy.get(), shape, error) != Verdict::kOk) return std::nullopt;
  if (!shape.current && !shape.first) return std::nullopt;
  return KeysOf(copy.get());
}

// Copies the database to a backup once, then moves the journal into the database whenever the
// main thread's commits have made it long, on a connection of its own. Its findings wait in a
// queue for the main thread, which owns the log.
class Worker {
 public:
  Worker(fs::path file, bool makeBackup) : file_(std::move(file)), makeBackup_(makeBackup) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No threads here (a browser page): the backup is made now, and the journal is moved in
      // on the calling thread when it is due.
      ownDb_ = Begin();
      return;
    }
    // The backup is of the database as it was opened, whatever the game writes meanwhile.
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return started_; });
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { Stop(); }

  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void CheckpointSoon() {
    if (!thread_.joinable()) {
      if (ownDb_) Checkpoint(ownDb_.get());
      return;
    }
    {
      std::lock_guard lock(mutex_);
      due_ = true;
    }
    wake_.notify_one();
  }

  void PassMessages(Log& log) {
    if (!hasMessages_.load(std::memory_order_acquire)) return;
    std::vector<std::string> messages;
    {
      std::lock_guard lock(mutex_);
      messages.swap(messages_);
      hasMessages_.store(false, std::memory_order_release);
    }
    for (const std::string& line : messages) log.Write(line);
  }

 private:
  void Say(std::string line) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(line));
    hasMessages_.store(true, std::memory_order_release);
  }

  void Run() {
    Database db = Begin();
    if (!db) return;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || due_; });
        if (stop_) return;
        due_ = false;
      }
      Checkpoint(db.get());
    }
  }

  // Opens the worker's own connection and makes the backup; null when it cannot open.
  Database Begin() {
    int rc = SQLITE_OK;
    Database db = Open(file_.string(), SQLITE_OPEN_READWRITE, rc);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db.get(), 200);
    // A read transaction holds on to the database as it is now, for the backup below.
    if (rc == SQLITE_OK && makeBackup_) {
      rc = sqlite3_exec(db.get(), "BEGIN; SELECT count(*) FROM preferences", nullptr, nullptr,
                        nullptr);
    }
    {
      std::lock_guard lock(mutex_);
      started_ = true;
    }
    wake_.notify_all();
    if (rc != SQLITE_OK) {
      Say("Preferences: cannot open a second connection to " + file_.string() + " (" +
          Describe(db.get(), rc) + "); the journal is moved into the database at exit only");
      return nullptr;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (makeBackup_) {
      Backup(db.get());
      sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
    return db;
  }

  void Checkpoint(sqlite3* db) {
    // Passive: copies what no reader still needs and never makes the writer wait.
    const int rc =
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && !complained_) {
      complained_ = true;
      Say("Preferences: cannot move the journal into " + file_.string() + ": " + Describe(db, rc));
    }
  }

  void Backup(sqlite3* source) {
    const fs::path backup = PreferenceStore::BackupPath(file_);
    const fs::path fresh = backup.string() + "-new";
    // The newest backup gives way only to a store that still holds every key it holds.
    const std::optional<Keys> kept = SoundKeys(backup);
    if (kept) {
      const Keys now = KeysOf(source);
      for (const std::string& key : *kept) {
        if (now.contains(key)) continue;
        Say("Preferences: kept the backup " + backup.string() + " as it is: it holds \"" + key +
            "\", which " + file_.string() + " has lost");
        return;
      }
    }
    std::error_code ec;
    fs::remove(fresh, ec);
    fs::remove(fresh.string() + "-journal", ec);
    std::string error;
    if (!CreateOwnerOnlyFile(fresh, error)) {
      Say("Preferences: cannot make a backup at " + fresh.string() + ": " + error);
      return;
    }
    int rc = SQLITE_OK;
    {
      Database copy = Open(fresh.string(), SQLITE_OPEN_READWRITE, rc);
      sqlite3_backup* step =
          rc == SQLITE_OK ? sqlite3_backup_init(copy.get(), "main", source, "main") : nullptr;
      if (step) {
        rc = sqlite3_backup_step(step, -1);
        sqlite3_backup_finish(step);
        // A backup is read alone, without a journal of its own.
        if (rc == SQLITE_DONE)
          rc = sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
      } else if (rc == SQLITE_OK) {
        rc = sqlite3_errcode(copy.get());
      }
      if (rc != SQLITE_OK && rc != SQLITE_DONE) error = Describe(copy.get(), rc);
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
      Say("Preferences: cannot make a backup of " + file_.string() + ": " + error);
      fs::remove(fresh, ec);
      return;
    }
    // The backup before this one stays until the new one is whole on the disk; one that is
    // not sound is replaced and never takes the place of a sound previous one.
    if (kept) fs::rename(backup, PreferenceStore::PreviousBackupPath(file_), ec);
    if (!SyncAndRename(fresh, backup, error)) Say("Preferences: " + error);
  }

  const fs::path file_;
  const bool makeBackup_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool started_ = false;
  bool stop_ = false;
  bool due_ = false;
  std::vector<std::string> messages_;
  std::atomic<bool> hasMessages_{false};
  bool complained_ = false;  // of a failed checkpoint, once
  Database ownDb_;           // the connection when there is no thread for it
  std::thread thread_;       // last: it starts once everything above is ready
};

int OnCommit(void* worker, sqlite3*, const char*, int frames) {
  if (frames >= kCheckpointFrames) static_cast<Worker*>(worker)->CheckpointSoon();
  return SQLITE_OK;
}

}  // namespace

struct PreferenceStore::State {
  explicit State(Log& l) : log(l) {}
  ~State() { Close(); }

  void OpenFile();
  void OpenReadOnly(std::string_view why);
  void OpenInMemory(std::string_view reason);
  // `mayBeNew`: a file without a page may become a new store (the main file at its open).
  Verdict Adopt(Database candidate, bool onDiskFile, bool mayBeNew, std::string& error);
  bool RestoreBackup(std::string_view why);
  bool LoadBackupIntoMemory();
  std::optional<fs::path> GoodBackup();
  void SetAsideAndRestore(std::string_view why);
  void StartWorker();
  void Close();
  std::optional<Stored> Lookup(std::string_view key, int64_t& type);
  bool CanWrite(std::string_view key);
  void Write(std::string_view key, int type, const Stored& value);
  int Upsert(std::string_view key, int type, const Stored& value);
  bool WriteAll(const Batch& batch);

  Log& log;
  fs::path file;          // empty: memory only
  bool onDisk = false;    // the connection is to the file itself
  bool readOnly = false;  // the file cannot be written: changes stay in memory
  bool unsavedSaid = false;
  bool backedUp = false;  // at most one backup a launch
  // Keys whose stored integer lies outside an int: each is said once, and the stored value is
  // left as it is until the game writes a new one.
  std::set<std::string, std::less<>> outOfRangeSaid;
  uint32_t identity = 0;
  uint64_t changes = 0;  // writes and restores so far
  // Declared before the statements, so that they are finalised before it closes.
  Database db;
  // Kept prepared for the life of the store: a read or a write is one bind and one step.
  Statement select;
  Statement upsert;
  std::unique_ptr<Worker> worker;
};

void PreferenceStore::State::Close() {
  if (db && worker) sqlite3_wal_hook(db.get(), nullptr, nullptr);
  if (worker) {
    // What the worker found last is said even when nothing is read after it.
    worker->Stop();
    worker->PassMessages(log);
  }
  worker.reset();
  select.reset();
  upsert.reset();
  db.reset();
}

void PreferenceStore::State::StartWorker() {
  worker = std::make_unique<Worker>(file, !backedUp);
  backedUp = true;
  // Replaces SQLite's own checkpoint after commits, which would run on this thread.
  sqlite3_wal_hook(db.get(), &OnCommit, worker.get());
}

Verdict PreferenceStore::State::Adopt(Database candidate, bool onDiskFile, bool mayBeNew,
                                      std::string& error) {
  sqlite3* handle = candidate.get();
  // Another copy of the game may hold the lock for the length of one small write.
  sqlite3_busy_timeout(handle, 50);
  const auto fail = [&](int rc) {
    error = Describe(handle, rc);
    return IsDamage(rc) ? Verdict::kDamaged : Verdict::kUnusable;
  };
  Shape shape;
  const Verdict checked = CheckShape(handle, shape, error);
  if (checked != Verdict::kOk) return checked;
  // A table that is gone is lost progress, not a first start: only a file without a single
  // page (as the first launch creates it) may begin a new store.
  if (!shape.current && !shape.first && !(mayBeNew && shape.pages == 0)) {
    error = shape.pages == 0 ? "it is empty" : "it holds no table of preferences";
    return Verdict::kDamaged;
  }
  int rc = SQLITE_OK;
  std::string answer;
  uint32_t id = shape.identity;
  const bool current = shape.current;
  const bool first = shape.first;

  if (!current) {
    // A new database, or one of the first version: both get an identity, and the first
    // version's rows their checksums, in one transaction, so a kill leaves either state whole.
    while (id == 0) sqlite3_randomness(sizeof id, &id);
    rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(handle, first ? kAddChecksum : kCreateTable, nullptr, nullptr, nullptr);
    const std::string setId = "PRAGMA user_version = " + std::to_string(static_cast<int32_t>(id));
    if (rc == SQLITE_OK) rc = sqlite3_exec(handle, setId.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && first) {
      Statement all = Prepare(handle, kSelectAll, rc);
      Statement update = rc == SQLITE_OK ? Prepare(handle, kSetChecksum, rc) : nullptr;
      while (rc == SQLITE_OK && (rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        const std::string key = KeyOf(all.get());
        const int64_t sum =
            ChecksumOf(id, key, sqlite3_column_int64(all.get(), 1), ReadStored(all.get(), 2));
        StatementUse use(update.get());
        sqlite3_bind_text64(update.get(), 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_int64(update.get(), 2, sum);
        rc = sqlite3_step(update.get());
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const Verdict verdict = fail(rc);
      sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
      return verdict;
    }
    if (first) log.Warn("Preferences: added a checksum to every value of ", file.string());
  }

  if (onDiskFile) {
    // WAL with synchronous=NORMAL: a commit has been handed to the operating system when it
    // returns, which a killed process cannot take back; only a power cut may lose the last few
    // commits, and the file stays consistent even then. FULL would add an fsync to every write.
    rc = QueryText(handle, "PRAGMA journal_mode=WAL", answer);
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(handle, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  Statement selectOwner = Prepare(handle, kSelect, rc, SQLITE_PREPARE_PERSISTENT);
  if (rc != SQLITE_OK) return fail(rc);
  Statement upsertOwner = Prepare(handle, kUpsert, rc, SQLITE_PREPARE_PERSISTENT);
  if (rc != SQLITE_OK) return fail(rc);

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

std::optional<fs::path> PreferenceStore::State::GoodBackup() {
  std::error_code ec;
  for (const fs::path& candidate : {BackupPath(file), PreviousBackupPath(file)}) {
    if (!fs::is_regular_file(candidate, ec)) continue;
    int rc = SQLITE_OK;
    std::string error;
    Database copy = ReadIntoMemory(candidate, true, error, rc);
    // Checked like the database itself, on a copy that nothing else will see.
    State probe(log);
    if (copy && probe.Adopt(std::move(copy), false, false, error) == Verdict::kOk) {
      return candidate;
    }
    log.Warn("Preferences: the backup ", candidate.string(), " is not usable either (", error, ")");
  }
  return std::nullopt;
}

bool PreferenceStore::State::RestoreBackup(std::string_view why) {
  const std::optional<fs::path> backup = GoodBackup();
  std::string error;
  if (backup && CopyDurably(*backup, file, error)) {
    log.Warn("Preferences: ", why, "; restored the backup ", backup->string());
    return true;
  }
  if (backup) log.Warn("Preferences: cannot restore the backup ", backup->string(), ": ", error);
  return false;
}

void PreferenceStore::State::SetAsideAndRestore(std::string_view why) {
  std::string error;
  const fs::path aside = FreeAsideName(file);
  if (!MoveAside(file, aside, true, true, error)) {
    log.Warn("Preferences: ", file.string(), " is damaged (", why, ") and ", error);
    return;
  }
  const std::string what =
      file.string() + " is damaged (" + std::string(why) + "); set aside as " + aside.string();
  if (!RestoreBackup(what)) log.Warn("Preferences: ", what, "; no backup, starting a fresh one");
}

void PreferenceStore::State::OpenFile() {
  std::string error;
  if (!CreateFolder(file.parent_path(), error)) {
    OpenInMemory(error);
    return;
  }
  std::error_code ec;
  const bool exists = fs::exists(fs::symlink_status(file, ec));
  if (!IsWritable(file.parent_path()) || (exists && !IsWritable(file))) {
    OpenReadOnly("it cannot be written");
    return;
  }
  if (fs::is_directory(file, ec)) SetAsideAndRestore("a folder is in its place");
  // SQLite takes a file shorter than its header for an empty database and would start over
  // in it; the bytes there were a store once.
  const uintmax_t length = fs::file_size(file, ec);
  if (!ec && length > 0 && !ReadDatabaseHeader(file)) {
    SetAsideAndRestore("it is " + std::to_string(length) + (length == 1 ? " byte" : " bytes") +
                       " that do not begin a database");
  }

  const JournalFinding journal = InspectJournal(file);
  bool journalAside = false;
  if (journal.verdict == JournalVerdict::kStray || journal.verdict == JournalVerdict::kDamaged ||
      journal.verdict == JournalVerdict::kForeign) {
    const fs::path aside = FreeAsideName(file);
    if (!MoveAside(file, aside, false, true, error)) {
      OpenInMemory("found " + journal.what + " next to " + file.string() + " and " + error);
      return;
    }
    journalAside = true;
    log.Warn("Preferences: found ", journal.what, " next to ", file.string(), "; set it aside as ",
             aside.string(), "-wal");
  }
  const uintmax_t size = fs::file_size(file, ec);
  const bool missing = static_cast<bool>(ec);
  if (missing || size == 0) {
    const bool anyBackup =
        fs::exists(BackupPath(file), ec) || fs::exists(PreviousBackupPath(file), ec);
    const std::string what = file.string() + (missing ? " is missing" : " is empty");
    // A missing file without backups is a first start; an empty one is a start cut short.
    if (!(anyBackup && RestoreBackup(what)) && !missing) {
      log.Warn("Preferences: ", what, "; starting a fresh one");
    }
  }

  bool restored = false;
  bool writable = true;
  for (int round = 0; round < 4; ++round) {
    if (!CreateOwnerOnlyFile(file, error)) {
      writable = false;
      break;
    }
    int rc = SQLITE_OK;
    Database candidate = Open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc);
    if (rc != SQLITE_OK) {
      error = Describe(candidate.get(), rc);
      writable = false;
      break;
    }
    const Verdict verdict = Adopt(std::move(candidate), true, true, error);
    if (verdict == Verdict::kOk) {
      StartWorker();
      return;
    }
    if (verdict == Verdict::kUnusable) {
      writable = false;
      break;
    }
    // The journal may be what is wrong (a page of another database): try the database alone,
    // as it was last moved in whole, before giving it up.
    if (!journalAside && fs::file_size(file.string() + "-wal", ec) > 0 && !ec) {
      journalAside = true;
      const fs::path aside = FreeAsideName(file);
      std::string moveError;
      if (MoveAside(file, aside, false, true, moveError)) {
        log.Warn("Preferences: ", file.string(), " with its journal is damaged (", error,
                 "); set the journal aside as ", aside.string(),
                 "-wal, trying the database as last saved whole");
        continue;
      }
    }
    if (restored) break;
    restored = true;
    SetAsideAndRestore(error);
  }
  // A file that is sound but cannot be opened for writing (a full disk has no room for the
  // journal) is still the player's progress: it is shown, not replaced by an empty store.
  if (!writable && fs::file_size(file, ec) > 0 && !ec) {
    OpenReadOnly("it cannot be opened for writing (" + error + ")");
    return;
  }
  OpenInMemory("cannot use " + file.string() + " (" + error + ")");
}

void PreferenceStore::State::OpenReadOnly(std::string_view why) {
  readOnly = true;
  std::error_code ec;
  const JournalFinding journal = InspectJournal(file);
  bool useJournal = journal.verdict == JournalVerdict::kOurs;
  if (!useJournal && journal.verdict != JournalVerdict::kNone) {
    log.Warn("Preferences: found ", journal.what, " next to ", file.string(),
             "; reading the database without it");
  }
  std::string error;
  Verdict verdict = Verdict::kUnusable;
  if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0) {
    for (int round = 0; round < 2 && verdict == Verdict::kUnusable; ++round) {
      int rc = SQLITE_OK;
      // Without a journal the file is read exactly as it lies: nothing is created next to it.
      Database copy = ReadIntoMemory(file, !useJournal, error, rc);
      if (copy) {
        verdict = Adopt(std::move(copy), false, false, error);
      } else if (IsDamage(rc)) {
        verdict = Verdict::kDamaged;
      }
      useJournal = false;
    }
  } else {
    error = fs::exists(file, ec) ? "it is not a database file" : "it is missing";
    verdict = Verdict::kDamaged;
  }
  if (verdict == Verdict::kOk) {
    log.Warn("Preferences: ", file.string(), " ", why,
             "; showing its values, changes are kept until the game closes");
    return;
  }
  log.Warn("Preferences: cannot use ", file.string(), " (", error, "), and ", why);
  if (LoadBackupIntoMemory()) return;
  OpenInMemory("no usable backup of " + file.string());
}

bool PreferenceStore::State::LoadBackupIntoMemory() {
  const std::optional<fs::path> backup = GoodBackup();
  if (!backup) return false;
  int rc = SQLITE_OK;
  std::string error;
  Database copy = ReadIntoMemory(*backup, true, error, rc);
  if (!copy || Adopt(std::move(copy), false, false, error) != Verdict::kOk) return false;
  log.Warn("Preferences: showing the values of the backup ", backup->string(),
           "; changes are kept until the game closes");
  return true;
}

void PreferenceStore::State::OpenInMemory(std::string_view reason) {
  if (!reason.empty()) {
    log.Warn("Preferences: ", reason,
             "; keeping preferences in memory for this session, they will not be saved");
  }
  int rc = SQLITE_OK;
  Database memory = Open(":memory:", SQLITE_OPEN_READWRITE, rc);
  std::string error = Describe(memory.get(), rc);
  if (rc == SQLITE_OK && Adopt(std::move(memory), false, true, error) == Verdict::kOk) return;
  log.Warn("Preferences: cannot keep preferences even in memory (", error,
           "); every read answers its default");
}

std::optional<Stored> PreferenceStore::State::Lookup(std::string_view key, int64_t& type) {
  if (worker) worker->PassMessages(log);
  for (int attempt = 0; attempt < 2 && select; ++attempt) {
    std::string damage;
    {
      sqlite3_stmt* statement = select.get();
      StatementUse use(statement);
      if (sqlite3_bind_text64(statement, 1, TextOf(key), key.size(), SQLITE_STATIC, SQLITE_UTF8) !=
          SQLITE_OK) {
        return std::nullopt;
      }
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) return std::nullopt;
      if (rc == SQLITE_ROW) {
        Stored value = ReadStored(statement, 1);
        if (ChecksumMatches(statement, 0, identity, key, value)) {
          type = sqlite3_column_int64(statement, 0);
          return value;
        }
        damage = "the checksum of \"" + std::string(key) + "\" does not match its value";
      } else {
        damage = Describe(db.get(), rc);
        if (!IsDamage(rc)) damage.clear();
      }
      log.Warn("Preferences: cannot read \"", key, "\" from ",
               onDisk ? file.string() : std::string("memory"), ": ",
               damage.empty() ? Describe(db.get(), rc) : damage);
    }
    if (damage.empty() || !onDisk || attempt > 0) return std::nullopt;
    // Damage found while playing is met as at open: the file goes aside for its newest backup,
    // kept as it lies (its journal is not moved in).
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ++changes;
    Close();
    SetAsideAndRestore(damage);
    OpenFile();
  }
  return std::nullopt;
}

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

void PreferenceStore::State::Write(std::string_view key, int type, const Stored& value) {
  if (!CanWrite(key)) return;
  const int rc = Upsert(key, type, value);
  if (rc != SQLITE_DONE) {
    log.Warn("Preferences: cannot save \"", key, "\": ", Describe(db.get(), rc));
  }
}

int PreferenceStore::State::Upsert(std::string_view key, int type, const Stored& value) {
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
        rc = sqlite3_bind_text64(statement, 3, value.text.data(), value.text.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
        break;
      default:
        rc = sqlite3_bind_null(statement, 3);
        break;
    }
  }
  if (rc == SQLITE_OK)
    rc = sqlite3_bind_int64(statement, 4, ChecksumOf(identity, key, type, value));
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  return rc;
}

bool PreferenceStore::State::WriteAll(const Batch& batch) {
  if (batch.writes().empty()) return true;
  if (!CanWrite(batch.writes().front().key)) return false;
  sqlite3* handle = db.get();
  int rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  std::string_view failed = batch.writes().front().key;
  for (size_t i = 0; rc == SQLITE_OK && i < batch.writes().size(); ++i) {
    const PreferenceBatch::Write& write = batch.writes()[i];
    failed = write.key;
    rc = Upsert(write.key, TypeOf(write.value), StoredOf(write.value));
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    failed = "the change";
  }
  const std::string why = Describe(handle, rc);
  if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  log.Warn("Preferences: cannot save \"", failed, "\" with ", batch.writes().size() - 1,
           " other values, so none of them: ", why);
  return false;
}

PreferenceStore::PreferenceStore(const fs::path& file, Log& log)
    : state_(std::make_unique<State>(log)) {
  state_->file = file;
  if (file.empty()) {
    state_->OpenInMemory({});
    return;
  }
  state_->OpenFile();
}

PreferenceStore::~PreferenceStore() {
  state_->Close();
}

fs::path PreferenceStore::BackupPath(const fs::path& file) {
  return file.string() + ".backup";
}

fs::path PreferenceStore::PreviousBackupPath(const fs::path& file) {
  return file.string() + ".backup-previous";
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  int64_t type = 0;
  const std::optional<Stored> value = state_->Lookup(key, type);
  if (!value || type != kInt || value->storage != SQLITE_INTEGER) return defaultValue;
  if (value->integer < INT_MIN || value->integer > INT_MAX) {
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
  const std::optional<Stored> value = state_->Lookup(key, type);
  if (!value || type != kFloat) return defaultValue;
  if (value->storage == SQLITE_FLOAT) return static_cast<float>(value->real);
  if (value->storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  int64_t type = 0;
  std::optional<Stored> value = state_->Lookup(key, type);
  if (!value || type != kText || value->storage != SQLITE_TEXT) return std::string(defaultValue);
  return std::move(value->text);
}

bool PreferenceStore::HasKey(std::string_view key) const {
  int64_t type = 0;
  return state_->Lookup(key, type).has_value();
}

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
  state_->Write(key, kText, StoredOf(std::string(value)));
}

PreferenceBatch& PreferenceBatch::SetInt(std::string_view key, int value) {
  writes_.push_back({std::string(key), value});
  return *this;
}

PreferenceBatch& PreferenceBatch::SetFloat(std::string_view key, float value) {
  writes_.push_back({std::string(key), value});
  return *this;
}

PreferenceBatch& PreferenceBatch::SetString(std::string_view key, std::string_view value) {
  writes_.push_back({std::string(key), std::string(value)});
  return *this;
}

bool PreferenceStore::Commit(const Batch& batch) {
  return state_->WriteAll(batch);
}

}  // namespace engine

#include "engine/prefs/StoreWorker.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/base/Log.h"

// The worker: the game's frames never wait for the disk. Commits on the main thread only ask
// it to move the journal in; it says what went wrong through the main thread's log.
namespace engine {

using namespace prefs;

namespace {

// The journal is moved into the database once it holds this many pages, as SQLite itself does.
constexpr int kCheckpointFrames = 1000;

int OnCommit(void* worker, sqlite3*, const char*, int frames) {
  if (frames >= kCheckpointFrames) static_cast<Worker*>(worker)->CheckpointSoon();
  return SQLITE_OK;
}

}  // namespace

void PreferenceStore::State::StartWorker() {
  worker = std::make_unique<Worker>(file, !backedUp);
  backedUp = true;
  // Replaces SQLite's own checkpoint after commits, which would run on this thread.
  sqlite3_wal_hook(db.get(), &OnCommit, worker.get());
}

}  // namespace engine

namespace engine::prefs {

namespace fs = std::filesystem;

Worker::Worker(fs::path file, bool makeBackup) : file_(std::move(file)), makeBackup_(makeBackup) {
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

void Worker::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Worker::CheckpointSoon() {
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

void Worker::PassMessages(Log& log) {
  if (!hasMessages_.load(std::memory_order_acquire)) return;
  std::vector<std::string> messages;
  {
    std::lock_guard lock(mutex_);
    messages.swap(messages_);
    hasMessages_.store(false, std::memory_order_release);
  }
  for (const std::string& line : messages) log.Write(line);
}

void Worker::Say(std::string line) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(line));
  hasMessages_.store(true, std::memory_order_release);
}

void Worker::Run() {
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

Database Worker::Begin() {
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

void Worker::Checkpoint(sqlite3* db) {
  // Passive: copies what no reader still needs and never makes the writer wait.
  const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && !complained_) {
    complained_ = true;
    Say("Preferences: cannot move the journal into " + file_.string() + ": " + Describe(db, rc));
  }
}

}  // namespace engine::prefs

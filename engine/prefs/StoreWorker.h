#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/PreferenceStoreState.h"

namespace engine {
class Log;
}

namespace engine::prefs {

// Copies the database to a backup once, then moves the journal into the database whenever the
// main thread's commits have made it long, on a connection of its own. Its findings wait in a
// queue for the main thread, which owns the log.
class Worker {
 public:
  Worker(std::filesystem::path file, bool makeBackup);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { Stop(); }

  void Stop();
  void CheckpointSoon();
  void PassMessages(Log& log);

 private:
  void Say(std::string line);
  void Run();
  // Opens the worker's own connection and makes the backup; null when it cannot open.
  Database Begin();
  void Checkpoint(sqlite3* db);
  // Makes the backup (StoreBackup.cpp).
  void Backup(sqlite3* source);
  // Whether `source` lacks a key of the sound backup that holds `kept`; the first such is said.
  bool LacksKey(const Keys& kept, const std::filesystem::path& backup, sqlite3* source);

  const std::filesystem::path file_;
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

}  // namespace engine::prefs

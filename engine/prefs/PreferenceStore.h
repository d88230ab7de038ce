#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceBatch.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;

// Typed key-value preferences in one SQLite database, one row per key with the type it was
// written with and a checksum of key, type and value. Reads answer the caller's default for a
// missing key and for a key written with another type. Every write is committed before it
// returns, so a process killed right after a write keeps it.
//
// The store never fails its caller and never loses progress without saying so in the log:
// - at open the file, its journal and its schema are checked; a damaged file (or a journal that
//   is not its own) is renamed aside and the newest good backup is restored in its place;
// - after each open that passes the checks a worker thread copies the database to a backup
//   (once a launch) and, from then on, moves the journal into the database (checkpoints), so
//   the game's frames never wait for the disk;
// - a file or folder the game may not write (or a full disk) is read, and changes live in memory
//   until the game closes; when no file can be used at all everything lives in memory;
// - nothing removes a key, so a store that lacks a key its newest backup holds has lost
//   something: it never replaces that backup.
// An empty path asks for memory from the start.
class PreferenceStore {
  struct State;

 public:
  PreferenceStore(const std::filesystem::path& file, Log& log);
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;
  ~PreferenceStore();

  // A read that finds a value whose checksum does not match treats the file as damaged and
  // restores the backup before it answers; reads are const to their callers only.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // The same text into `into`, in the room it already has: the saved run, read in play, then
  // goes to the heap only when it has grown.
  void ReadString(std::string_view key, std::string& into,
                  std::string_view defaultValue = "") const;
  // A failed write (disk full, file removed under us) is logged; the previous value stays.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;

  using Batch = PreferenceBatch;
  // One transaction, one commit to the journal. False when it could not be stored (logged):
  // then none of its values is, and every key keeps what it held.
  bool Commit(const Batch& batch);
  // Goes up with every write and every restore of a backup: a value read when the count was
  // the same is still the stored one, so a reader that asks every frame may keep it.
  uint64_t changes() const;

  // Where the backups of `file` are kept: the newest and the one before it.
  static std::filesystem::path BackupPath(const std::filesystem::path& file);
  static std::filesystem::path PreviousBackupPath(const std::filesystem::path& file);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace engine

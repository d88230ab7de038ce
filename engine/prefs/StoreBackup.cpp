#include <sqlite3.h>

#include <optional>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/prefs/PreferenceStoreState.h"
#include "engine/prefs/StoreFiles.h"
#include "engine/prefs/StoreWorker.h"

// Backups: a damaged store gives way to its newest sound backup, and a backup gives way only to
// a store that holds every key it holds, since nothing removes a key.
namespace engine {

using namespace prefs;
namespace fs = std::filesystem;

fs::path PreferenceStore::BackupPath(const fs::path& file) {
  return file.string() + ".backup";
}

fs::path PreferenceStore::PreviousBackupPath(const fs::path& file) {
  return file.string() + ".backup-previous";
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

}  // namespace engine

namespace engine::prefs {

namespace {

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

// Writes the whole of `source` into `fresh`.
bool CopyTo(const fs::path& fresh, sqlite3* source, std::string& error) {
  int rc = SQLITE_OK;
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
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return true;
  error = Describe(copy.get(), rc);
  return false;
}

}  // namespace

void Worker::Backup(sqlite3* source) {
  const fs::path backup = PreferenceStore::BackupPath(file_);
  const fs::path fresh = backup.string() + "-new";
  // The newest backup gives way only to a store that still holds every key it holds.
  const std::optional<Keys> kept = SoundKeys(backup);
  if (kept && LacksKey(*kept, backup, source)) return;
  std::error_code ec;
  fs::remove(fresh, ec);
  fs::remove(fresh.string() + "-journal", ec);
  std::string error;
  if (!CreateOwnerOnlyFile(fresh, error)) {
    Say("Preferences: cannot make a backup at " + fresh.string() + ": " + error);
    return;
  }
  if (!CopyTo(fresh, source, error)) {
    Say("Preferences: cannot make a backup of " + file_.string() + ": " + error);
    fs::remove(fresh, ec);
    return;
  }
  // The backup before this one stays until the new one is whole on the disk; one that is
  // not sound is replaced and never takes the place of a sound previous one.
  if (kept) fs::rename(backup, PreferenceStore::PreviousBackupPath(file_), ec);
  if (!SyncAndRename(fresh, backup, error)) Say("Preferences: " + error);
}

bool Worker::LacksKey(const Keys& kept, const fs::path& backup, sqlite3* source) {
  const Keys now = KeysOf(source);
  for (const std::string& key : kept) {
    if (now.contains(key)) continue;
    Say("Preferences: kept the backup " + backup.string() + " as it is: it holds \"" + key +
        "\", which " + file_.string() + " has lost");
    return true;
  }
  return false;
}

}  // namespace engine::prefs

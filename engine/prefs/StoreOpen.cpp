#include <sqlite3.h>

#include <system_error>

#include "engine/base/Log.h"
#include "engine/prefs/PreferenceStoreState.h"
#include "engine/prefs/StoreFiles.h"
#include "engine/prefs/StoreWorker.h"

// Open: the file is used for writing when it and its journal pass the checks; what fails them
// is set aside for the newest good backup; a file the game may not write is shown read-only, and
// when nothing can be used the store lives in memory.
namespace engine {

using namespace prefs;
namespace fs = std::filesystem;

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

PreferenceStore::State::State(Log& l) : log(l) {}

PreferenceStore::State::~State() {
  Close();
}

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

void PreferenceStore::State::OpenFile() {
  std::string error;
  if (!CreateFolder(file.parent_path(), error)) {
    OpenInMemory(error);
    return;
  }
  if (!MayWriteFile()) {
    OpenReadOnly("it cannot be written");
    return;
  }
  SetAsideWhatIsNoDatabase();
  bool journalAside = false;
  if (!SetAsideBadJournal(journalAside)) return;
  RestoreMissingOrEmpty();
  OpenForWriting(journalAside, error);
}

bool PreferenceStore::State::MayWriteFile() const {
  std::error_code ec;
  const bool exists = fs::exists(fs::symlink_status(file, ec));
  return IsWritable(file.parent_path()) && (!exists || IsWritable(file));
}

void PreferenceStore::State::SetAsideWhatIsNoDatabase() {
  std::error_code ec;
  if (fs::is_directory(file, ec)) SetAsideAndRestore("a folder is in its place");
  // SQLite takes a file shorter than its header for an empty database and would start over
  // in it; the bytes there were a store once.
  const uintmax_t length = fs::file_size(file, ec);
  if (!ec && length > 0 && !ReadDatabaseHeader(file)) {
    SetAsideAndRestore("it is " + std::to_string(length) + (length == 1 ? " byte" : " bytes") +
                       " that do not begin a database");
  }
}

// A journal SQLite would replay wrongly, or drop without a word, goes aside before the file is
// opened; false when it cannot, and the store went to memory.
bool PreferenceStore::State::SetAsideBadJournal(bool& journalAside) {
  const JournalFinding journal = InspectJournal(file);
  if (journal.verdict != JournalVerdict::kStray && journal.verdict != JournalVerdict::kDamaged &&
      journal.verdict != JournalVerdict::kForeign) {
    return true;
  }
  std::string error;
  const fs::path aside = FreeAsideName(file);
  if (!MoveAside(file, aside, false, true, error)) {
    OpenInMemory("found " + journal.what + " next to " + file.string() + " and " + error);
    return false;
  }
  journalAside = true;
  log.Warn("Preferences: found ", journal.what, " next to ", file.string(), "; set it aside as ",
           aside.string(), "-wal");
  return true;
}

void PreferenceStore::State::RestoreMissingOrEmpty() {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  const bool missing = static_cast<bool>(ec);
  if (!missing && size != 0) return;
  const bool anyBackup =
      fs::exists(BackupPath(file), ec) || fs::exists(PreviousBackupPath(file), ec);
  const std::string what = file.string() + (missing ? " is missing" : " is empty");
  // A missing file without backups is a first start; an empty one is a start cut short.
  if (!(anyBackup && RestoreBackup(what)) && !missing) {
    log.Warn("Preferences: ", what, "; starting a fresh one");
  }
}

// Tries the file as it is, then without its journal, then its newest good backup in its place.
void PreferenceStore::State::OpenForWriting(bool journalAside, std::string& error) {
  std::error_code ec;
  bool restored = false;
  bool writable = true;
  for (int round = 0; round < 4; ++round) {
    const Verdict verdict = OpenWritable(error);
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
      if (SetJournalAside(error)) continue;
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

// Unusable when the file cannot be created or opened for writing at all.
Verdict PreferenceStore::State::OpenWritable(std::string& error) {
  if (!CreateOwnerOnlyFile(file, error)) return Verdict::kUnusable;
  int rc = SQLITE_OK;
  Database candidate = Open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc);
  if (rc != SQLITE_OK) {
    error = Describe(candidate.get(), rc);
    return Verdict::kUnusable;
  }
  return Adopt(std::move(candidate), true, true, error);
}

bool PreferenceStore::State::SetJournalAside(std::string_view error) {
  const fs::path aside = FreeAsideName(file);
  std::string moveError;
  if (!MoveAside(file, aside, false, true, moveError)) return false;
  log.Warn("Preferences: ", file.string(), " with its journal is damaged (", error,
           "); set the journal aside as ", aside.string(),
           "-wal, trying the database as last saved whole");
  return true;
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

}  // namespace engine

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// File-level helpers of the preference store: folders and files for the owner only, setting a
// damaged database aside, durable copies, and a look at a journal before SQLite replays it.
namespace engine::prefs {

// Creates the missing folders on the way to `folder`, each readable by its owner only.
bool CreateFolder(const std::filesystem::path& folder, std::string& error);
// Creates `file` (if missing) readable by its owner only, before SQLite does, so that it and
// the journal files (which SQLite gives the permissions of the database) stay private.
bool CreateOwnerOnlyFile(const std::filesystem::path& file, std::string& error);
bool IsWritable(const std::filesystem::path& path);

// A base name next to `file` that neither the database nor its journals use yet.
std::filesystem::path FreeAsideName(const std::filesystem::path& file);
// Renames `from` (and, when asked, its "-wal" and "-shm" files) to `to` plus the same suffixes.
bool MoveAside(const std::filesystem::path& from, const std::filesystem::path& to, bool main,
               bool journals, std::string& error);

// Writes a copy of `from` at `to` that is on the disk before the call returns, replacing `to`
// in one step (a kill leaves either the old file or the whole copy).
bool CopyDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::string& error);
// Makes a finished file (say, a new backup) durable and puts it in place in one step.
bool SyncAndRename(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string& error);

// A URI that opens `file` without its journal and without locks: the file exactly as it lies.
std::string ImmutableUri(const std::filesystem::path& file);

// The header fields of a database file that a journal must agree with.
struct DatabaseHeader {
  uint32_t pageSize = 0;
  uint32_t identity = 0;  // our store's random identity, kept as the header's user version
};
std::optional<DatabaseHeader> ReadDatabaseHeader(const std::filesystem::path& file);

enum class JournalVerdict {
  kNone,     // no journal, or an empty one
  kOurs,     // a journal SQLite will replay into this database
  kStray,    // a journal without its database
  kDamaged,  // a journal SQLite would drop without a word
  kForeign,  // a journal written for another database
};

struct JournalFinding {
  JournalVerdict verdict = JournalVerdict::kNone;
  std::string what;  // for the log: what was found
};

// Reads the write-ahead journal next to `file` the way SQLite will, without touching it.
JournalFinding InspectJournal(const std::filesystem::path& file);

}  // namespace engine::prefs

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "game/services/TableFile.h"

namespace engine {
class Log;
}

namespace tessaro {

// One run on the device's own leaderboard.
struct ScoreRow {
  int64_t id = 0;
  int64_t score = 0;
  int difficulty = 0;    // GameDifficulty as its integer
  int64_t playedAt = 0;  // seconds since 1970-01-01 UTC, when the run first reported
};

// The local leaderboard: a table of dated scores in its own SQLite file, apart from the
// preferences, kept as safely: every value goes in through bound parameters; the book has an
// identity, so another book's journal is set aside rather than replayed into it; a file that
// is not a database, is damaged, holds anything but our one table (a trigger, a view) or a row
// no run can have written is set aside under a new name and its backup (made at each open,
// never replaced by a book of fewer scores) restored, else a fresh one made; when no file can
// be used the book lives in memory for this launch. Each of these is logged.
class ScoreBook {
 public:
  ScoreBook(const std::filesystem::path& file, engine::Log& log);
  ScoreBook(const ScoreBook&) = delete;
  ScoreBook& operator=(const ScoreBook&) = delete;
  ~ScoreBook();

  // A new row; none when it could not be written (logged).
  std::optional<int64_t> Add(int64_t score, int difficulty, int64_t playedAt);
  // Raises the row's score to `score` when that is higher (a run's score only grows).
  bool Raise(int64_t id, int64_t score);
  // The best `limit` rows, highest first; of equal scores the earlier one leads.
  std::vector<ScoreRow> Best(int limit) const;
  // The same over `rows`, in the room it has (the leaderboard screen asks at every opening).
  void BestInto(int limit, std::vector<ScoreRow>& rows) const;
  // 1 for the best row; 0 for a row that does not exist.
  int RankOf(int64_t id) const;
  int Count() const;
  // The newest row, if any.
  std::optional<int64_t> Latest() const;

  // Where a damaged file was put by the last open, for the log and the tests.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
  // Where the backup of the book at `file` is kept.
  static std::filesystem::path BackupPath(const std::filesystem::path& file);

 private:
  bool OpenAt(const std::filesystem::path& file, std::string& error, bool& damaged);
  bool PrepareFile(const std::filesystem::path& file, std::string& error, bool& damaged);
  bool RestoreBackup(const std::filesystem::path& file);
  void MakeBackup(const std::filesystem::path& file);

  engine::Log& log_;
  SqliteDatabase db_;
  std::optional<std::filesystem::path> setAside_;
};

}  // namespace tessaro

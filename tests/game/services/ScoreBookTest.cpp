/*
 * Checks that scores keep their order from one opening to the next, and that the score book copes
 * with a file that is damaged, foreign or impossible to open. A ScoreBook opened on the file
 * stands for one launch of the game, so the blocks around it matter: it must be closed before the
 * file is damaged or opened again. The damage is done directly, with sqlite or file calls, and the
 * outcome is read from the rows, the log and the copies kept of the file.
 */
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "game/services/ScoreBook.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

class ScoreBookTest : public ::testing::Test {
 protected:
  void SetUp() override { log_.OpenFile(dir_.path() / "log.txt"); }
  fs::path file() const { return dir_.path() / "leaderboard.db"; }
  std::string LogText() const {
    std::ifstream in(dir_.path() / "log.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempDir dir_;
  engine::Log log_;
};

TEST_F(ScoreBookTest, KeepsDatedScoresBestFirstAcrossOpenings) {
  int64_t second = 0;
  {
    ScoreBook book(file(), log_);
    ASSERT_TRUE(book.Add(30, 1, 1000));
    // Add gives back the id of the new row, which Raise and RankOf take.
    second = *book.Add(50, 3, 2000);
    ASSERT_TRUE(book.Add(30, 2, 900));    // the same score reached earlier ranks first
    // 40 is below the 50 already there: the call still succeeds, and the row keeps 50, as checked
    // below.
    EXPECT_TRUE(book.Raise(second, 40));  // a run's score never drops
  }
  ScoreBook book(file(), log_);
  const std::vector<ScoreRow> rows = book.Best(10);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, second);
  EXPECT_EQ(rows[0].score, 50);
  EXPECT_EQ(rows[0].difficulty, 3);
  EXPECT_EQ(rows[0].playedAt, 2000);
  EXPECT_EQ(rows[1].playedAt, 900);
  EXPECT_EQ(rows[2].playedAt, 1000);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(book.RankOf(rows[i].id), int(i) + 1);
  // Ranks begin at 1, so 0 is free to mean that there is no such row.
  EXPECT_EQ(book.RankOf(9999), 0);
  EXPECT_EQ(book.Count(), 3);
  // Latest goes by the order of adding and not by date: the row added last is dated 900, the
  // oldest of the three.
  EXPECT_EQ(book.Latest(), rows[1].id);
  EXPECT_EQ(book.Best(2).size(), 2u);
}

TEST_F(ScoreBookTest, ADamagedFileIsSetAsideAndANewOneMade) {
  struct Case {
    const char* name;
    // A plain function pointer, so these cases cannot capture anything; whatever they need comes
    // through the path.
    void (*damage)(const fs::path&);
  };
  const Case cases[] = {
      {"not a database",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(4096, 'x'); }},
      {"a foreign table of scores",
       [](const fs::path& f) {
         sqlite3* db = nullptr;
         // A proper database whose table has the right name but other columns, so the name alone
         // must not be enough.
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points REAL)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       }},
      {"a cut-off database",
       [](const fs::path& f) {
         {
           engine::Log quiet;
           // Makes a file with the real schema, closed again at once so that the rows below can be
           // added past the book.
           ScoreBook(f, quiet).Add(1, 1, 1);
         }
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         // Two thousand rows spread the table over many pages, so that cutting the file in half
         // takes data away and not just empty space.
         sqlite3_exec(
             db,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
             "2000) INSERT INTO scores (score, difficulty, played_at) SELECT i, 1, i FROM n",
             nullptr, nullptr, nullptr);
         sqlite3_close(db);
         fs::resize_file(f, fs::file_size(f) / 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    engine::Log log;
    log.OpenFile(dir.path() / "log.txt");
    const fs::path f = dir.path() / "leaderboard.db";
    c.damage(f);
    // Measured before the book opens, because afterwards a new file stands under this name.
    const auto damagedSize = fs::file_size(f);
    ScoreBook book(f, log);
    ASSERT_TRUE(book.setAside().has_value());
    EXPECT_TRUE(fs::exists(*book.setAside()));
    EXPECT_EQ(fs::file_size(*book.setAside()), damagedSize);  // kept as it was
    // No second launch has made a backup here, so the new book begins empty, unlike in
    // EachDamagedStartingFileGivesBackThePlayedScores.
    EXPECT_EQ(book.Count(), 0);
    ASSERT_TRUE(book.Add(12, 2, 5));
    EXPECT_EQ(book.Best(10).size(), 1u);
    std::ifstream in(dir.path() / "log.txt");
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("was damaged"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(book.setAside()->string()), std::string::npos);
  }
}

void Exec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error ? error : "");
  // sqlite ignores a null here, so a statement that succeeded needs no case of its own.
  sqlite3_free(error);
  sqlite3_close(db);
}

// Another book's journal, still holding a commit of one score.
std::string ForeignJournal(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path other = folder / "leaderboard.db";
  engine::Log quiet;
  quiet.set_echo(false);
  { ScoreBook(other, quiet).Add(999, 3, 1); }
  // This book must stay open while its "-wal" file is read: when the last connection closes,
  // sqlite moves the journal's commits into the database and deletes the file.
  ScoreBook book(other, quiet);
  book.Add(998, 3, 2);
  std::ifstream in(other.string() + "-wal", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each starting file: the verdict in the log and the scores shown; two more launches after it
// still leave a backup with the three scores played.
TEST_F(ScoreBookTest, EachDamagedStartingFileGivesBackThePlayedScores) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* said;
  };
  const Case cases[] = {
      {"emptied", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }, "is empty"},
      {"cut to a byte", [](const fs::path& f) { fs::resize_file(f, 1); }, "do not begin"},
      {"another book's journal",
       [](const fs::path& f) {
         // sqlite looks for a journal under the database's own name with "-wal" added, so it finds
         // this one at the next opening.
         std::ofstream(f.string() + "-wal", std::ios::binary)
             << ForeignJournal(f.parent_path() / "other");
       },
       "written for another database"},
      {"a trigger that drops inserts",
       [](const fs::path& f) {
         // RAISE(IGNORE) skips the insert without an error, so a book that accepted this file
         // would lose new scores unnoticed.
         Exec(f,
              "CREATE TRIGGER drop_scores BEFORE INSERT ON scores BEGIN SELECT RAISE(IGNORE); "
              "END");
       },
       "the schema is not ours"},
      {"a view", [](const fs::path& f) { Exec(f, "CREATE VIEW best AS SELECT * FROM scores"); },
       "the schema is not ours"},
      {"a score as text", [](const fs::path& f) { Exec(f, "UPDATE scores SET score = 'lots'"); },
       "no run can have"},
      {"a date of 2^62",
       [](const fs::path& f) { Exec(f, "UPDATE scores SET played_at = 4611686018427387904"); },
       "no run can have"},
      {"a difficulty of 99",
       [](const fs::path& f) { Exec(f, "UPDATE scores SET difficulty = 99"); }, "no run can have"},
      {"no table", [](const fs::path& f) { Exec(f, "DROP TABLE scores"); }, "no table of scores"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    engine::Log log;
    log.set_echo(false);
    log.OpenFile(dir.path() / "log.txt");
    const fs::path f = dir.path() / "leaderboard.db";
    {
      ScoreBook book(f, log);
      for (int64_t score : {30, 20, 10}) book.Add(score, 2, 1700000000 + score);
    }
    { ScoreBook(f, log).Count(); }  // this launch's backup holds the three
    // Both books above are closed by now, so the damage meets a file at rest and a backup that is
    // complete.
    c.damage(f);
    {
      ScoreBook book(f, log);
      // The file was damaged, so the three scores have to come from what the earlier launches
      // kept.
      ASSERT_EQ(book.Count(), 3);
      EXPECT_EQ(book.Best(1).front().score, 30);
    }
    for (int launch = 0; launch < 2; ++launch) ScoreBook(f, log).Count();
    std::ifstream in(dir.path() / "log.txt");
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    engine::Log quiet;
    quiet.set_echo(false);
    // The backup is a score database like any other, so a book can open it to count its rows. It
    // is checked after the extra launches, which must not have replaced it with something poorer.
    EXPECT_EQ(ScoreBook(ScoreBook::BackupPath(f), quiet).Count(), 3);
  }
}

TEST_F(ScoreBookTest, WithoutAUsableFileScoresAreKeptForTheLaunch) {
  // sqlite cannot open a folder as a database, so there is no file to write to at all; adding and
  // counting must work all the same.
  fs::create_directories(file());  // a folder where the file should be
  ScoreBook book(file(), log_);
  ASSERT_TRUE(book.Add(7, 1, 1));
  EXPECT_EQ(book.Count(), 1);
  EXPECT_NE(LogText().find("for this launch only"), std::string::npos) << LogText();
}

}  // namespace
}  // namespace tessaro::test

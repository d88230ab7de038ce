/*
 * Tests a key-value store kept in an SQLite file by giving it real files in a temporary folder:
 * sound, damaged, foreign, read-only or without room to grow. Opening and destroying a
 * PreferenceStore stands for one launch of the game, and several tests depend on the number of
 * launches, since each one shifts the backups. Helpers work on the files behind the store's back,
 * with plain bytes or a raw SQLite connection, and must do so at the right moment, because closing
 * the last connection folds the journal into the main file. The checks then look at the values
 * read, the log text, the files set aside and the backups.
 */
#include "engine/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using tessaro::test::TempDir;

// Read in binary so that databases compare byte for byte. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// this returns.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Opening for reading as well as writing keeps the rest of the file; opening for writing alone
// would empty it first.
void PatchFile(const fs::path& file, const std::string& bytes, std::streamoff at) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(at);
  out << bytes;
}

// The mask leaves only the permission bits: a folder of mode 040700 gives 0700.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// Counts each database set aside once, leaving out the journal files that may have moved with it.
// It does not look into subfolders, and the order of the result is whatever the file system gives.
std::vector<fs::path> SetAsideFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const bool journal = name.ends_with("-wal") || name.ends_with("-shm");
    if (name.starts_with("preferences.db.damaged-") && !journal) found.push_back(entry.path());
  }
  return found;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  PreferenceStoreTest() {
    // The log goes to a file in place of the console, so that the tests can search what the store
    // said.
    log_.set_echo(false);
    log_.OpenFile(dir_.path() / "test.log");
  }

  std::string LogText() const { return ReadFile(dir_.path() / "test.log"); }

  // The members below take their paths from this one, so it has to be declared first. It is also
  // destroyed last.
  TempDir dir_;
  fs::path file_ = dir_.path() / "preferences.db";
  Log log_;
};

TEST_F(PreferenceStoreTest, MissingKeysReadTheirDefaults) {
  PreferenceStore store(file_, log_);
  // One key is stored so that the others are missing from a table that has rows, not from an empty
  // one.
  store.SetInt("HighScore", 5);

  EXPECT_FALSE(store.HasKey("TotalCoins"));
  EXPECT_EQ(store.GetInt("TotalCoins"), 0);
  EXPECT_EQ(store.GetInt("TotalCoins", 9), 9);
  EXPECT_EQ(store.GetFloat("Volume"), 0.0f);
  EXPECT_EQ(store.GetFloat("Volume", 0.5f), 0.5f);
  EXPECT_EQ(store.GetString("PlayDate"), "");
  EXPECT_EQ(store.GetString("PlayDate", "never"), "never");
  // Keys are told apart letter for letter, case included.
  EXPECT_FALSE(store.HasKey("highscore"));
  EXPECT_EQ(store.GetInt("highscore", 9), 9);
}

// No case below stores any of these three values, so reading one back proves that the getter
// refused the stored type.
constexpr int kIntDefault = -7;
constexpr float kFloatDefault = -7.5f;
constexpr const char* kTextDefault = "default";

// One write and what each of the three getters must answer after it. Only the getter of the stored
// type finds the value; the other two give the default passed to them.
struct TypeCase {
  const char* name;
  std::string key;
  std::function<void(PreferenceStore&, const std::string& key)> write;
  int wantInt;
  float wantFloat;
  std::string wantText;
};

// GoogleTest finds this overload through the argument's namespace and prints the name where a
// failure would otherwise show raw bytes.
void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << c.name;
}

// Plain == would not do: NaN differs from itself, and -0.0f equals 0.0f although the bits are
// 0x80000000 and 0. Any NaN matches any other here, while all other floats must agree bit for bit.
bool SameFloat(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

class PreferenceStoreTypeTest : public PreferenceStoreTest,
                                public ::testing::WithParamInterface<TypeCase> {
 protected:
  // HasKey is true whatever the type, so a default from a getter here means another type and not a
  // missing key. The trace tells which of the two calls failed.
  void ExpectReads(const PreferenceStore& store, const char* when) {
    const TypeCase& c = GetParam();
    SCOPED_TRACE(when);
    EXPECT_TRUE(store.HasKey(c.key));
    EXPECT_EQ(store.GetInt(c.key, kIntDefault), c.wantInt);
    const float got = store.GetFloat(c.key, kFloatDefault);
    EXPECT_TRUE(SameFloat(got, c.wantFloat)) << got << " instead of " << c.wantFloat;
    EXPECT_EQ(store.GetString(c.key, kTextDefault), c.wantText);
  }
};

// Each value reads back with the type it was written with, and only with it, also after the
// store was closed and opened again.
TEST_P(PreferenceStoreTypeTest, ReadsBackWithItsOwnTypeOnly) {
  {
    // This store is destroyed at the closing brace, so the one opened below has nothing but the
    // files to read from.
    PreferenceStore store(file_, log_);
    GetParam().write(store, GetParam().key);
    ExpectReads(store, "while open");
  }
  PreferenceStore reopened(file_, log_);
  ExpectReads(reopened, "after reopening");
}

// SQLite holds no NaN and stores NULL when one is bound, so this value comes back whole only if
// the store turns the NULL of a float into NaN again.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Values, PreferenceStoreTypeTest,
                         ::testing::Values(TypeCase{"Int", "k",
                                                    [](auto& s, auto& k) { s.SetInt(k, 42); }, 42,
                                                    kFloatDefault, kTextDefault},
                                           TypeCase{"IntMin", "k",
                                                    [](auto& s, auto& k) { s.SetInt(k, INT_MIN); },
                                                    INT_MIN, kFloatDefault, kTextDefault},
                                           TypeCase{"IntMax", "k",
                                                    [](auto& s, auto& k) { s.SetInt(k, INT_MAX); },
                                                    INT_MAX, kFloatDefault, kTextDefault},
                                           TypeCase{"Float", "k",
                                                    [](auto& s, auto& k) { s.SetFloat(k, 0.1f); },
                                                    kIntDefault, 0.1f, kTextDefault},
                                           TypeCase{"NegativeZero", "k",
                                                    [](auto& s, auto& k) { s.SetFloat(k, -0.0f); },
                                                    kIntDefault, -0.0f, kTextDefault},
                                           TypeCase{
                                               "Infinity", "k",
                                               [](auto& s, auto& k) { s.SetFloat(k, -kInfinity); },
                                               kIntDefault, -kInfinity, kTextDefault},
                                           TypeCase{"NaN", "k",
                                                    [](auto& s, auto& k) { s.SetFloat(k, kNaN); },
                                                    kIntDefault, kNaN, kTextDefault},
                                           TypeCase{"Text", "k",
                                                    [](auto& s, auto& k) {
                                                      s.SetString(k, "Tessaro 中文");
                                                    },
                                                    kIntDefault, kFloatDefault, "Tessaro 中文"},
                                           TypeCase{"TextOfDigits", "k",
                                                    [](auto& s, auto& k) { s.SetString(k, "7"); },
                                                    kIntDefault, kFloatDefault, "7"},
                                           TypeCase{"EmptyText", "k",
                                                    [](auto& s, auto& k) { s.SetString(k, ""); },
                                                    kIntDefault, kFloatDefault, ""},
                                           TypeCase{"EmptyView", "k",
                                                    [](auto& s, auto& k) {
                                                      // A default view has a null data pointer. SQLite
                                                      // binds a null text pointer as NULL, which is not
                                                      // the same as an empty text.
                                                      s.SetString(k, std::string_view());
                                                    },
                                                    kIntDefault, kFloatDefault, ""},
                                           TypeCase{"TextWithNul", "k",
                                                    [](auto& s, auto& k) {
                                                      // The length is given because a plain literal would
                                                      // end at the zero byte and store just "a".
                                                      s.SetString(k, std::string_view("a\0b", 3));
                                                    },
                                                    kIntDefault, kFloatDefault,
                                                    std::string("a\0b", 3)},
                                           TypeCase{"LastWriteDecidesTheType", "k",
                                                    [](auto& s, auto& k) {
                                                      // The second write replaces the type along with the
                                                      // value: GetInt must then give -7, not the earlier
                                                      // 1.
                                                      s.SetInt(k, 1);
                                                      s.SetString(k, "x");
                                                    },
                                                    kIntDefault, kFloatDefault, "x"},
                                           TypeCase{"EmptyKey", "",
                                                    [](auto& s, auto& k) { s.SetFloat(k, 2.5f); },
                                                    kIntDefault, 2.5f, kTextDefault},
                                           TypeCase{"KeyLikeSql", "x'); DROP TABLE preferences; --",
                                                    [](auto& s, auto& k) { s.SetInt(k, 3); }, 3,
                                                    kFloatDefault, kTextDefault}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGKILL runs no destructor and no exit handler, so the store gets no chance to save anything on
// closing. What the parent finds was handed to the operating system by the writes themselves.
TEST_F(PreferenceStoreTest, ProcessKilledRightAfterItsWritesLosesNone) {
  constexpr int kWrites = 100;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child logs nowhere, so the parent's log file stays its own.
    Log quiet;
    quiet.set_echo(false);
    PreferenceStore store(file_, quiet);
    for (int i = 0; i < kWrites; ++i) store.SetInt("key" + std::to_string(i), i);
    store.SetString("PlayDate", "01/02/2024 03:04:05");
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Proves that the child got through all its writes to the kill: leaving by _exit, or dying of
  // another signal, fails here.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  PreferenceStore store(file_, log_);
  // The stored values run from 0 to 99, so -1 can only mean a lost key.
  for (int i = 0; i < kWrites; ++i) EXPECT_EQ(store.GetInt("key" + std::to_string(i), -1), i);
  EXPECT_EQ(store.GetString("PlayDate"), "01/02/2024 03:04:05");
}

// The function gets a path where no file exists yet and must leave a damaged one there.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

// 200 lines of 27 bytes make 5400, more than one page of 4096, and the start lacks the header of
// an SQLite file.
void WriteGarbage(const fs::path& file) {
  std::string garbage;
  for (int i = 0; i < 200; ++i) garbage += "this is no database at all\n";
  WriteFile(file, garbage);
}

// A real store with enough rows to span several pages, then one of its table pages trampled.
void TrampleATablePage(const fs::path& file) {
  {
    Log quiet;
    quiet.set_echo(false);
    PreferenceStore store(file, quiet);
    // The values alone take 300 * 64 = 19200 bytes, more than the 16384 of four pages asserted
    // below. Closing the store then brings them from the journal into the main file.
    for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(64, 'v'));
  }
  constexpr int kPageSize = 4096;
  ASSERT_GT(fs::file_size(file), 4u * kPageSize);
  // Overwrites bytes 8192 to 12287, the third page. The file header on the first page stays
  // intact, so the file still looks like a database from its start.
  PatchFile(file, std::string(kPageSize, '\xA5'), 2 * kPageSize);
}

// A sound SQLite database written by something else, with a table of our name.
void WriteForeignDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The table has the store's table name but a single column called `name`, so finding a table of
  // that name does not prove the file to be ours.
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE preferences (name TEXT); INSERT INTO preferences "
                         "VALUES ('theirs')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

class PreferenceStoreDamageTest : public PreferenceStoreTest,
                                  public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PreferenceStoreDamageTest, SetsTheFileAsideAndStartsAFreshOne) {
  GetParam().damage(file_);
  // Has to be read before the store opens, since opening moves the file away and puts a fresh one
  // in its place.
  const std::string damagedBytes = ReadFile(file_);
  {
    PreferenceStore store(file_, log_);
    // The trampled store did hold "key1". Without a backup to restore, none of its rows may show
    // through.
    EXPECT_FALSE(store.HasKey("key1"));
    store.SetInt("TotalCoins", 12);
  }
  const std::vector<fs::path> aside = SetAsideFiles(dir_.path());
  ASSERT_EQ(aside.size(), 1u);
  // Compared inside EXPECT_TRUE so that a failure does not print two whole databases.
  EXPECT_TRUE(ReadFile(aside[0]) == damagedBytes) << "the set-aside file was altered";
  EXPECT_NE(LogText().find("damaged"), std::string::npos) << LogText();
  // The log must name the very file set aside, or nobody could find the old data again.
  EXPECT_NE(LogText().find(aside[0].filename().string()), std::string::npos) << LogText();

  // The fresh store is on disk, not a stand-in in memory.
  PreferenceStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 12);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreferenceStoreDamageTest,
                         ::testing::Values(DamageCase{"NotADatabase", WriteGarbage},
                                           DamageCase{"TrampledPage", TrampleATablePage},
                                           DamageCase{"ForeignTable", WriteForeignDatabase}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, SecondDamageKeepsTheFirstOneAside) {
  WriteGarbage(file_);
  { PreferenceStore store(file_, log_); }
  // Overwrites the fresh database that the first opening left. The two files set aside moments
  // apart need different names, or the second would replace the first.
  WriteFile(file_, "damaged again, within the same second");
  { PreferenceStore store(file_, log_); }

  const std::vector<fs::path> aside = SetAsideFiles(dir_.path());
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents{ReadFile(aside[0]), ReadFile(aside[1])};
  // Folder order is not fixed, so the contents are sorted: "damaged" comes before "this".
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], "damaged again, within the same second");
  EXPECT_TRUE(contents[1].starts_with("this is no database"));
}

TEST_F(PreferenceStoreTest, CreatesItsFoldersAndFilesForTheOwnerOnly) {
  // With this mask, files and folders made with the usual modes would come out as 0644 and 0755.
  // The stricter modes below can therefore only come from the store itself.
  const mode_t previous = ::umask(022);
  const fs::path outer = dir_.path() / "data";
  const fs::path inner = outer / "tessaro";
  const fs::path file = inner / "preferences.db";
  {
    PreferenceStore store(file, log_);
    store.SetInt("FirstTime", 1);
    EXPECT_EQ(ModeOf(outer), 0700u);
    EXPECT_EQ(ModeOf(inner), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    // Checked while the store is open, because the journal normally vanishes when the last
    // connection closes.
    EXPECT_EQ(ModeOf(file.string() + "-wal"), 0600u);
  }
  ::umask(previous);
  // The owner can still open the file with those modes, and the value is there.
  EXPECT_EQ(PreferenceStore(file, log_).GetInt("FirstTime"), 1);
}

TEST_F(PreferenceStoreTest, UnusableFolderKeepsValuesInMemory) {
  // A plain file holds the place of the parent folder, so neither the folder nor a database in it
  // can be made, not even by root.
  WriteFile(dir_.path() / "occupied", "a file where the folder should be");
  const fs::path file = dir_.path() / "occupied" / "preferences.db";
  {
    PreferenceStore store(file, log_);
    store.SetInt("TotalCoins", 30);
    EXPECT_EQ(store.GetInt("TotalCoins"), 30);
  }
  EXPECT_NE(LogText().find("in memory"), std::string::npos) << LogText();
  // The second store starts empty: the values lived in the first one and went with it.
  EXPECT_FALSE(PreferenceStore(file, log_).HasKey("TotalCoins"));
}

TEST_F(PreferenceStoreTest, EmptyPathKeepsValuesInMemoryWithoutComplaint) {
  PreferenceStore store("", log_);
  store.SetString("ContinueData", "{}");
  EXPECT_EQ(store.GetString("ContinueData"), "{}");
  // An empty path asks for a store in memory, so unlike the unusable folder above it is no failure
  // and leaves no line in the log.
  EXPECT_EQ(LogText(), "");
}

// --- Damage, backups and the journal -------------------------------------------------------

// A raw connection to a database, for making the files the store must cope with.
class Raw {
 public:
  // sqlite3_open creates a missing file, so this serves to build databases as well as to change
  // them.
  explicit Raw(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
  // A copy would close the same handle a second time.
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;
  // If this is the last connection, closing moves the journal into the main file and deletes it.
  ~Raw() { sqlite3_close(db_); }
  // Runs any number of statements separated by semicolons. SQLite allocates the error text, so
  // sqlite3_free releases it; on success the pointer is null and that is harmless.
  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  std::string Text(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string answer = "<none>";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      answer = text ? text : "";
    }
    sqlite3_finalize(statement);
    return answer;
  }
  // The journal while the connection is open: what a process killed before a checkpoint leaves.
  std::string JournalAfter(const fs::path& file, const std::string& sql) {
    Exec(sql);
    // Read while this connection is still open; after the destructor the commit might be in the
    // main file only.
    return ReadFile(file.string() + "-wal");
  }

 private:
  sqlite3* db_ = nullptr;
};

// The values as the main file alone holds them, without its journal and without a lock.
std::string MainFileValue(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string answer = "<none>";
  // `immutable=1` makes SQLite take no locks and ignore the journal, so a test can poll the file
  // while a store has it open. The flag for URIs is needed below, or the whole string would be
  // taken as a file name.
  const std::string uri = "file:" + file.string() + "?mode=ro&immutable=1";
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    // The key is pasted into the statement, so it has to be a plain name without quotes.
    const std::string sql = "SELECT value FROM preferences WHERE key = '" + key + "'";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  // Called even if opening failed, since SQLite usually hands out a handle in that case too.
  sqlite3_close(db);
  return answer;
}

// Changes one bit of the byte `offset` places after the start of the last `marker` in the file.
// For "HighScore" and 2, the 'g' (0x67) becomes 'c' (0x63) and the key reads "HichScore". Size and
// structure stay as they were, so only a check of the contents can notice.
void FlipByteAfter(const fs::path& file, const std::string& marker, std::ptrdiff_t offset) {
  std::string bytes = ReadFile(file);
  const size_t at = bytes.rfind(marker);
  ASSERT_NE(at, std::string::npos) << marker;
  bytes[at + static_cast<size_t>(offset)] ^= 0x04;
  WriteFile(file, bytes);
}

// Rebuilds the table with another definition, keeping its rows.
void Reshape(const fs::path& file, const std::string& table) {
  Raw raw(file);
  // The columns are named so that a column the new table has in addition takes its default. Rows
  // and checksums are carried over unchanged, which leaves the definition as the only thing that
  // differs.
  raw.Exec("ALTER TABLE preferences RENAME TO old; " + table +
           "; INSERT INTO preferences (key, type, value, checksum) SELECT key, type, value, "
           "checksum FROM old; DROP TABLE old");
}

// Another store's database, next to ours, whose journal still holds a commit.
std::string ForeignStoreJournal(const fs::path& folder, bool pageOne) {
  fs::create_directories(folder);
  const fs::path other = folder / "preferences.db";
  Log quiet;
  quiet.set_echo(false);
  { PreferenceStore(other, quiet).SetInt("TotalCoins", 900); }
  // The 900 was moved into the main file when the first store closed. The 999 written next stays
  // in the journal as long as this store is open.
  PreferenceStore store(other, quiet);
  store.SetInt("TotalCoins", 999);
  // Growing the database puts its first page, with the other store's identity, in the journal.
  if (pageOne) store.SetString("ContinueData", std::string(20000, 'x'));
  // The result is read before `store` is destroyed on return, while the commit is still in the
  // journal.
  return ReadFile(other.string() + "-wal");
}

// Which launch's values must show after the damage. With the three launches played below, that is
// 300, 200 and 100 coins, or no values at all.
enum class Outcome { kNewest, kBackup, kPrevious, kDefaults };

// One way to damage the files of a store, with the result expected when backups exist and when
// they were deleted.
struct MutantCase {
  const char* name;
  // `scratch` is a subfolder for databases needed on the way. Nothing in it is counted among the
  // files set aside.
  std::function<void(const fs::path& file, const fs::path& scratch)> damage;
  Outcome withBackup;
  Outcome withoutBackup;
  bool setsAside;  // the database itself goes aside (not only its journal)
};

void PrintTo(const MutantCase& c, std::ostream* out) {
  *out << c.name;
}

// The damage runs after the last store has closed, so the main file holds everything by then. That
// is why the cases that only put a strange journal beside it expect the newest values even without
// a backup. Cases that leave no database, or an empty one, set nothing aside because there are no
// contents to keep.
const MutantCase kMutants[] = {
    {"Truncated", [](auto& f, auto&) { fs::resize_file(f, fs::file_size(f) / 2); },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"FlippedValue", [](auto& f, auto&) { FlipByteAfter(f, "TotalCoins", 10); }, Outcome::kBackup,
     Outcome::kDefaults, true},
    {"FlippedKey", [](auto& f, auto&) { FlipByteAfter(f, "HighScore", 2); }, Outcome::kBackup,
     Outcome::kDefaults, true},
    {"FlippedText", [](auto& f, auto&) { FlipByteAfter(f, "blockData", 3); }, Outcome::kBackup,
     Outcome::kDefaults, true},
    {"Garbage", [](auto& f, auto&) { WriteGarbage(f); }, Outcome::kBackup, Outcome::kDefaults,
     true},
    {"ZeroLength", [](auto& f, auto&) { WriteFile(f, ""); }, Outcome::kBackup, Outcome::kDefaults,
     false},
    {"OneByte", [](auto& f, auto&) { fs::resize_file(f, 1); }, Outcome::kBackup, Outcome::kDefaults,
     true},
    {"TableDropped", [](auto& f, auto&) { Raw(f).Exec("DROP TABLE preferences"); },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"EditedFloatFraction", [](auto& f, auto&) { FlipByteAfter(f, "ReviewTimer", 7); },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"EmptyNewestBackup",
     [](auto& f, auto&) {
       WriteGarbage(f);
       // The case also runs without backups, and writing here unasked would create an empty one.
       if (fs::exists(PreferenceStore::BackupPath(f)))
         WriteFile(PreferenceStore::BackupPath(f), "");
     },
     Outcome::kPrevious, Outcome::kDefaults, true},
    {"EditedNewestBackup",
     [](auto& f, auto&) {
       // With the main file gone and one bit of the newest backup changed, only the previous
       // backup is left whole.
       WriteGarbage(f);
       if (fs::exists(PreferenceStore::BackupPath(f))) {
         FlipByteAfter(PreferenceStore::BackupPath(f), "TotalCoins", 10);
       }
     },
     Outcome::kPrevious, Outcome::kDefaults, true},
    {"Missing", [](auto& f, auto&) { fs::remove(f); }, Outcome::kBackup, Outcome::kDefaults, false},
    {"FolderInItsPlace",
     [](auto& f, auto&) {
       // A folder cannot be created while a file has its name.
       fs::remove(f);
       fs::create_directory(f);
       // With a file inside, the folder cannot be removed as an empty one could.
       WriteFile(f / "inside", "x");
     },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"NoUniqueKey",
     [](auto& f, auto&) {
       // The key is no longer unique here, so writing a key again could add a second row next to
       // the old one.
       Reshape(f,
               "CREATE TABLE preferences (key TEXT NOT NULL, type INTEGER NOT NULL, value, "
               "checksum INTEGER)");
     },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"TriggerDropsWrites",
     [](auto& f, auto&) {
       // RAISE(IGNORE) skips the insert without an error: writes would seem to succeed and store
       // nothing.
       Raw(f).Exec(
           "CREATE TRIGGER drop_writes BEFORE INSERT ON preferences "
           "BEGIN SELECT RAISE(IGNORE); END");
     },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"ExtraNotNullColumn",
     [](auto& f, auto&) {
       // The copied rows get 0 in `extra`, so every value is still there. The table counts as
       // damaged for its definition alone.
       Reshape(f,
               "CREATE TABLE preferences ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
               "NULL, value, checksum INTEGER, extra INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID");
     },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"CheckConstraint",
     [](auto& f, auto&) {
       // The stored types 1, 2 and 3 all pass this check, so the rows copy without loss and again
       // only the definition is foreign.
       Reshape(f,
               "CREATE TABLE preferences ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
               "NULL, value, checksum INTEGER, CHECK (type < 4)) WITHOUT ROWID");
     },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"ExtraIndex", [](auto& f, auto&) { Raw(f).Exec("CREATE INDEX by_type ON preferences(type)"); },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"ForeignTable",
     [](auto& f, auto&) {
       // The old file has to go first, since creating a table that already exists would fail.
       fs::remove(f);
       WriteForeignDatabase(f);
     },
     Outcome::kBackup, Outcome::kDefaults, true},
    {"NoIdentity", [](auto& f, auto&) { Raw(f).Exec("PRAGMA user_version = 0"); }, Outcome::kBackup,
     Outcome::kDefaults, true},
    {"StrayJournal",
     [](auto& f, auto&) {
       // The temporary connection closes at the end of this statement and takes the journal file
       // with it, so the bytes are kept and written back below, after the database is removed.
       const std::string journal =
           Raw(f).JournalAfter(f, "INSERT INTO preferences VALUES ('x', 1, 1, 0)");
       ASSERT_FALSE(journal.empty());
       fs::remove(f);
       WriteFile(f.string() + "-wal", journal);
     },
     Outcome::kBackup, Outcome::kDefaults, false},
    {"ForeignJournal",
     [](auto& f, auto& scratch) {
       // The journal is a valid one and carries 999 coins. Reading 999 in place of 300 would show
       // that it had been played into our database.
       WriteFile(f.string() + "-wal", ForeignStoreJournal(scratch, false));
     },
     Outcome::kNewest, Outcome::kNewest, false},
    {"ForeignJournalWithHeader",
     [](auto& f, auto& scratch) {
       WriteFile(f.string() + "-wal", ForeignStoreJournal(scratch, true));
     },
     Outcome::kNewest, Outcome::kNewest, false},
    {"JournalOfOtherPageSize",
     [](auto& f, auto& scratch) {
       fs::create_directories(scratch);
       const fs::path other = scratch / "other.db";
       Raw raw(other);
       // The page size comes first because it can no longer change once the database is in WAL
       // mode.
       raw.Exec("PRAGMA page_size = 1024; PRAGMA journal_mode = WAL; CREATE TABLE t (x)");
       // `raw` is still open while its journal is read, so the insert is in it, in pages of 1024
       // bytes.
       WriteFile(f.string() + "-wal", raw.JournalAfter(other, "INSERT INTO t VALUES (1)"));
     },
     Outcome::kNewest, Outcome::kNewest, false},
    {"GarbageJournal", [](auto& f, auto&) { WriteGarbage(f.string() + "-wal"); }, Outcome::kNewest,
     Outcome::kNewest, false},
};

// The bool tells whether the backups are kept, so every mutant runs once with them and once
// without.
class PreferenceStoreMutantTest
    : public PreferenceStoreTest,
      public ::testing::WithParamInterface<std::tuple<MutantCase, bool>> {
 protected:
  // Three launches: the newest backup holds the second one's values, the previous the first's.
  void PlayThreeLaunches() {
    int coins = 100;
    for (int launch = 1; launch <= 3; ++launch, coins += 100) {
      // Each turn is one launch. Opening takes a backup of what the launch before left: the second
      // backs up 100, and the third moves that to the previous backup and backs up 200.
      PreferenceStore store(file_, log_);
      store.SetInt("TotalCoins", coins);
      store.SetInt("HighScore", coins / 10);
      // This text holds the "blockData" that one of the mutants searches for.
      store.SetString("ContinueData", "{\"blockData\":[],\"score\":" + std::to_string(coins) + "}");
      store.SetFloat("ReviewTimer", 1.0f / static_cast<float>(coins));
    }
    // Checked before any damage, so that a fault in making backups is not mistaken for one in
    // restoring them.
    ASSERT_EQ(MainFileValue(PreferenceStore::BackupPath(file_), "TotalCoins"), "200");
    ASSERT_EQ(MainFileValue(PreferenceStore::PreviousBackupPath(file_), "TotalCoins"), "100");
  }
};

TEST_P(PreferenceStoreMutantTest, OpensRestoresTheNewestGoodCopyAndSaysSo) {
  const auto& [mutant, haveBackup] = GetParam();
  PlayThreeLaunches();
  if (!haveBackup) {
    fs::remove(PreferenceStore::BackupPath(file_));
    fs::remove(PreferenceStore::PreviousBackupPath(file_));
  }
  // Remembers how long the log was, so that only what the damage caused is looked at below.
  const std::string before = LogText();
  mutant.damage(file_, dir_.path() / "scratch");

  const Outcome outcome = haveBackup ? mutant.withBackup : mutant.withoutBackup;
  // 300, 200 and 100 are what the third, second and first launch wrote; -1 is the default passed
  // to the getters, which no launch wrote.
  const int want = outcome == Outcome::kNewest     ? 300
                   : outcome == Outcome::kBackup   ? 200
                   : outcome == Outcome::kPrevious ? 100
                                                   : -1;
  {
    PreferenceStore store(file_, log_);
    EXPECT_EQ(store.GetInt("TotalCoins", -1), want);
    // The score is a tenth of the coins of the same launch, so this also catches values mixed from
    // two copies: 200 coins must come with 20.
    EXPECT_EQ(store.GetInt("HighScore", -1), want == -1 ? -1 : want / 10);
    // A write shows that the repaired store takes changes; the reopening below checks that this
    // one reached the disk.
    store.SetInt("FirstTime", 1);
  }
  const std::string said = LogText().substr(before.size());
  // A missing file without any backup is a first start, the one case that says nothing.
  if (std::string(mutant.name) != "Missing" || haveBackup) {
    EXPECT_NE(said.find("Preferences: "), std::string::npos) << "nothing was logged";
  }
  EXPECT_EQ(said.find("in memory"), std::string::npos) << said;
  // Exactly one file aside if the database was kept for inspection, and none if only its journal
  // was bad or it had no contents.
  EXPECT_EQ(SetAsideFiles(dir_.path()).size(), mutant.setsAside ? 1u : 0u) << said;
  if (outcome == Outcome::kBackup || outcome == Outcome::kPrevious) {
    EXPECT_NE(said.find("restored the backup"), std::string::npos) << said;
  }

  // The store that came out of it is a sound one on the disk. It is closed before the next
  // launch, as a game's is: two stores open on one file at once would make their backups over
  // each other (the game runs once per data folder).
  {
    PreferenceStore reopened(file_, log_);
    EXPECT_EQ(reopened.GetInt("FirstTime"), 1);
    EXPECT_EQ(reopened.GetInt("TotalCoins", -1), want);
  }
  // Searches from the end of the messages already seen: the second opening must find nothing left
  // to repair.
  EXPECT_EQ(LogText().find("Preferences: ", before.size() + said.size()), std::string::npos)
      << LogText().substr(before.size() + said.size());

  // Two more launches, each with its backup, still leave the values in a backup.
  for (int launch = 0; launch < 2; ++launch) PreferenceStore(file_, log_).SetInt("FirstTime", 1);
  // Where only defaults were left, there are no coins to look for in a backup.
  if (want != -1) {
    EXPECT_EQ(MainFileValue(PreferenceStore::BackupPath(file_), "TotalCoins"), std::to_string(want))
        << LogText().substr(before.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Mutants, PreferenceStoreMutantTest,
                         ::testing::Combine(::testing::ValuesIn(kMutants), ::testing::Bool()),
                         [](const auto& info) {
                           // Test names must be unique, so the suffix separates the two runs of
                           // each mutant.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "WithBackup" : "WithoutBackup");
                         });

TEST_F(PreferenceStoreTest, ADamagedNewestBackupGivesWayToThePreviousOne) {
  // Each temporary store is destroyed at the end of its statement, which makes three launches: the
  // file holds 300, the newest backup 200 and the previous one 100.
  for (int coins : {100, 200, 300}) PreferenceStore(file_, log_).SetInt("TotalCoins", coins);
  WriteGarbage(PreferenceStore::BackupPath(file_));
  WriteGarbage(file_);
  PreferenceStore store(file_, log_);
  // 300 and 200 are both garbage now, which leaves 100.
  EXPECT_EQ(store.GetInt("TotalCoins", -1), 100);
  EXPECT_NE(LogText().find("is not usable either"), std::string::npos) << LogText();
}

TEST_F(PreferenceStoreTest, KeepsOneBackupALaunchAndTheOneBeforeIt) {
  { PreferenceStore(file_, log_).SetInt("TotalCoins", 1); }
  { PreferenceStore(file_, log_).SetInt("TotalCoins", 2); }
  // The second launch backed up what it found on opening, the 1, before its own write of 2.
  EXPECT_EQ(MainFileValue(PreferenceStore::BackupPath(file_), "TotalCoins"), "1");
  { PreferenceStore(file_, log_).SetInt("TotalCoins", 3); }
  EXPECT_EQ(MainFileValue(PreferenceStore::BackupPath(file_), "TotalCoins"), "2");
  EXPECT_EQ(MainFileValue(PreferenceStore::PreviousBackupPath(file_), "TotalCoins"), "1");
  // A backup holds the same values as the store, so it is kept as private.
  EXPECT_EQ(ModeOf(PreferenceStore::BackupPath(file_)), 0600u);
  // Routine backups are not worth a message.
  EXPECT_EQ(LogText(), "");
}

// The file size limit makes every file stop growing where it is: a full disk for SQLite.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that SQLite can report.
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. A process without privileges cannot raise its hard limit
    // again, so the destructor could not undo that.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // A copy would put the limit and the signal handler back a second time, perhaps too early.
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  // The limit is lifted before the handler returns, so there is no moment in which a write could
  // kill the process.
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

TEST_F(PreferenceStoreTest, ABatchIsStoredWholeOrNotAtAll) {
  PreferenceStore store(file_, log_);
  EXPECT_TRUE(store.Commit(PreferenceStore::Batch()
                               .SetInt("TotalCoins", 100)
                               .SetFloat("ReviewTimer", 2.5f)
                               .SetString("ContinueData", "run")));
  EXPECT_EQ(store.GetInt("TotalCoins"), 100);
  EXPECT_EQ(store.GetFloat("ReviewTimer"), 2.5f);
  EXPECT_EQ(store.GetString("ContinueData"), "run");
  {
    // The coins fit, the run does not: neither is stored.
    FullDisk full(fs::file_size(file_.string() + "-wal") + 4096);
    // The text needs about 49 pages of 4096 bytes, while the journal has room for 4096 bytes more.
    const std::string longRun(200000, 'r');
    EXPECT_FALSE(store.Commit(
        PreferenceStore::Batch().SetInt("TotalCoins", 80).SetString("ContinueData", longRun)));
  }
  // Still 100 and not 80, although the coins came first in the batch and were small.
  EXPECT_EQ(store.GetInt("TotalCoins"), 100);
  EXPECT_EQ(store.GetString("ContinueData"), "run");
  EXPECT_NE(LogText().find("so none of them"), std::string::npos) << LogText();
  // The failed batch leaves no open transaction behind: the next one goes through on the same
  // store.
  EXPECT_TRUE(store.Commit(PreferenceStore::Batch().SetInt("TotalCoins", 80)));
  EXPECT_EQ(store.GetInt("TotalCoins"), 80);
}

TEST_F(PreferenceStoreTest, ABatchLongerThanItsOwnRoomIsStoredWholeInOrder) {
  // A batch keeps a few writes in itself and the rest in a list: all of them are one change,
  // and a later write of a key wins wherever each of them was kept.
  PreferenceStore store(file_, log_);
  PreferenceStore::Batch batch;
  // Longer than a page of 4096 bytes, so the text does not fit on one page.
  const std::string run(5000, 'r');
  for (int i = 0; i < 10; ++i) batch.SetInt("k" + std::to_string(i), i);
  // "k1" was 1 from the loop and must end as 100.
  batch.SetInt("k1", 100).SetFloat("ReviewTimer", 1.5f).SetString("ContinueData", run);
  // "k9" was the number 9; the later write changes its type as well as its value.
  batch.SetString("k9", "last");
  // Fourteen writes go in under this one call, for twelve different keys.
  ASSERT_TRUE(store.Commit(batch));
  PreferenceStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("k0"), 0);
  EXPECT_EQ(reopened.GetInt("k1"), 100);
  EXPECT_EQ(reopened.GetInt("k8"), 8);
  EXPECT_EQ(reopened.GetString("k9"), "last");
  EXPECT_EQ(reopened.GetFloat("ReviewTimer"), 1.5f);
  EXPECT_EQ(reopened.GetString("ContinueData"), run);
}

TEST_F(PreferenceStoreTest, AFullDiskAtOpenShowsTheSoundFile) {
  // After these two launches the file holds 200 and the backup 100, so the number read below tells
  // which of them was used.
  for (int coins : {100, 200}) PreferenceStore(file_, log_).SetInt("TotalCoins", coins);
  {
    // No room for the journal's index next to the file, which is whole.
    FullDisk full(16384);
    PreferenceStore store(file_, log_);
    // SQLite makes the journal's index in blocks of 32768 bytes, twice what the limit allows. The
    // 200 shows that the file itself was read, not the backup.
    EXPECT_EQ(store.GetInt("TotalCoins", -1), 200);
    EXPECT_NE(LogText().find("cannot be opened for writing"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("in memory"), std::string::npos) << LogText();
  }
  EXPECT_EQ(PreferenceStore(file_, log_).GetInt("TotalCoins", -1), 200);
  // Lack of room is no damage, so the sound file must stay where it is.
  EXPECT_TRUE(SetAsideFiles(dir_.path()).empty());
}

TEST_F(PreferenceStoreTest, ABackupIsNotTakenOfAStoreThatLostKeys) {
  {
    PreferenceStore store(file_, log_);
    // The second launch backs up these two values, 100 coins and level 3, before it writes 110.
    store.SetInt("TotalCoins", 100);
    store.SetInt("Level", 3);
  }
  { PreferenceStore(file_, log_).SetInt("TotalCoins", 110); }
  // Something took "Level" away, checksums and all; the backup of 110 and level 3 must stay.
  Raw(file_).Exec("DELETE FROM preferences WHERE key = 'Level'");
  // Two launches, because backups taken at both would have pushed the one with "Level" out of the
  // newest place and then replaced it.
  for (int launch = 0; launch < 2; ++launch) PreferenceStore(file_, log_).SetInt("Sound", 1);
  EXPECT_EQ(MainFileValue(PreferenceStore::BackupPath(file_), "Level"), "3");
  EXPECT_EQ(MainFileValue(PreferenceStore::BackupPath(file_), "TotalCoins"), "100");
  EXPECT_NE(LogText().find("which " + file_.string() + " has lost"), std::string::npos)
      << LogText();
}

TEST_F(PreferenceStoreTest, DamageFoundWhilePlayingRestoresTheBackup) {
  { PreferenceStore(file_, log_).SetInt("TotalCoins", 100); }
  PreferenceStore store(file_, log_);
  // The backup is taken as the launch found the file, so it holds 100 although 200 is written
  // here.
  store.SetInt("TotalCoins", 200);
  // Wait for this launch's backup (of 100) so that it cannot copy the damage below.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The backup is made while the store is in use, so its file is polled for up to ten seconds.
  while (MainFileValue(PreferenceStore::BackupPath(file_), "TotalCoins") != "100" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The value changes but its checksum does not, and the store's own connection is not told.
  Raw(file_).Exec("UPDATE preferences SET value = 5000 WHERE key = 'TotalCoins'");

  // A reader keeping the balance by the store's count of changes must learn of the restore.
  const uint64_t beforeRestore = store.changes();
  // Reading notices the mismatch, sets the file aside and answers from the restored backup in the
  // same call: neither 5000 nor the 200 written after the backup.
  EXPECT_EQ(store.GetInt("TotalCoins", -1), 100);
  EXPECT_NE(LogText().find("the checksum of \"TotalCoins\" does not match"), std::string::npos)
      << LogText();
  EXPECT_EQ(SetAsideFiles(dir_.path()).size(), 1u);
  EXPECT_NE(store.changes(), beforeRestore);
  const uint64_t beforeWrite = store.changes();
  // The store goes on working on the restored file, and an ordinary write moves the count too.
  store.SetInt("TotalCoins", 300);
  EXPECT_NE(store.changes(), beforeWrite);
  EXPECT_EQ(store.GetInt("TotalCoins", -1), 300);
}

// The table of the first version, without checksums, as a player's disk holds it: the last
// commits still in the journal of a game that was killed.
TEST_F(PreferenceStoreTest, ADatabaseOfTheFirstVersionKeepsEveryValue) {
  {
    // Built under another name: closing `raw` folds its journal away, and that must not happen to
    // the copies the store will open.
    const fs::path old = dir_.path() / "old.db";
    Raw raw(old);
    raw.Exec(
        "CREATE TABLE IF NOT EXISTS preferences ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
        "NULL, value) WITHOUT ROWID; PRAGMA journal_mode=WAL");
    // The journal and then the main file are copied while `raw` is open, so the rows are in the
    // copied journal.
    WriteFile(file_.string() + "-wal",
              raw.JournalAfter(old,
                               "INSERT INTO preferences VALUES ('TotalCoins', 1, 4321), "
                               "('ReviewTimer', 2, 61.5), ('PlayDate', 3, "
                               "'01/02/2024 03:04:05'), ('FirstAdTime', 2, NULL)"));
    fs::copy_file(old, file_);
  }
  // Makes sure that the store really has a journal to recover.
  ASSERT_GT(fs::file_size(file_.string() + "-wal"), 0u);
  {
    PreferenceStore store(file_, log_);
    EXPECT_EQ(store.GetInt("TotalCoins"), 4321);
    EXPECT_EQ(store.GetFloat("ReviewTimer"), 61.5f);
    EXPECT_EQ(store.GetString("PlayDate"), "01/02/2024 03:04:05");
    // The row has the type of a float and the value NULL, which is how a NaN lies in the database.
    EXPECT_TRUE(std::isnan(store.GetFloat("FirstAdTime")));
  }
  EXPECT_NE(LogText().find("added a checksum"), std::string::npos) << LogText();
  EXPECT_TRUE(SetAsideFiles(dir_.path()).empty());
  {
    Raw raw(file_);
    EXPECT_EQ(raw.Text("SELECT count(*) FROM preferences WHERE checksum IS NULL"), "0");
    // The version set by the migration is what later openings can recognise the table by.
    EXPECT_NE(raw.Text("PRAGMA user_version"), "0");
  }
  const std::string said = LogText();
  PreferenceStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 4321);
  EXPECT_EQ(LogText(), said) << "a migrated database must open without a word";
}

// An integer too wide for the game reads as the caller's default, is said once, and stays on
// disk untouched until the game writes a value of its own.
TEST_F(PreferenceStoreTest, AStoredIntegerBeyondItsTypeReadsAsTheDefaultAndIsKept) {
  {
    Raw raw(file_);
    // 5000000000 is beyond the 2147483647 an int can hold. Cutting it to 32 bits would give a
    // wrong but plausible balance.
    raw.Exec(
        "CREATE TABLE preferences ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
        "WITHOUT ROWID; INSERT INTO preferences VALUES ('TotalCoins', 1, 5000000000)");
  }
  {
    PreferenceStore store(file_, log_);
    // The 7 is the caller's default, given by both reads; the second is there to show that the
    // message is not repeated.
    EXPECT_EQ(store.GetInt("TotalCoins", 7), 7);
    EXPECT_EQ(store.GetInt("TotalCoins", 7), 7);
  }
  const std::string said = LogText();
  const std::string line = "TotalCoins holds 5000000000";
  const size_t first = said.find(line);
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said once: " << said;
  Raw raw(file_);
  // Read through a raw connection, because the store itself would hide the number behind the
  // default.
  EXPECT_EQ(raw.Text("SELECT value FROM preferences WHERE key = 'TotalCoins'"), "5000000000");
}

TEST_F(PreferenceStoreTest, TheJournalIsMovedIntoTheDatabaseWhileTheGamePlays) {
  PreferenceStore store(file_, log_);
  // Every write is a commit of its own and adds to the journal, so 3000 of them pass the thousand
  // pages at least once.
  for (int i = 1; i <= 3000; ++i) store.SetInt("TotalCoins", i);
  // The main file alone catches up without the store being closed. The journal is moved in
  // each time it has grown by a thousand pages, so the writes since the last move may still
  // be only in the journal (durable there); the writes before it must be in the main file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int checkpointed = 0;
  while (checkpointed < 1000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string value = MainFileValue(file_, "TotalCoins");
    checkpointed = value == "<none>" ? 0 : std::stoi(value);
  }
  EXPECT_GE(checkpointed, 1000);
  // The store reads the main file and its journal together, so it sees the last write wherever
  // that is.
  EXPECT_EQ(store.GetInt("TotalCoins"), 3000);
}

// The game runs as a user that may not write the file or its folder. Root may write anything,
// so there the store runs in a child that has given up root.
struct ReadOnlyCase {
  const char* name;
  // If true, the file is read-only in a folder open to all. If false, the folder is closed to
  // writing, so no journal can be created beside the file.
  bool folderWritable;
  bool damaged;  // then the backup is what shows
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
  *out << c.name;
}

class PreferenceStoreReadOnlyTest : public PreferenceStoreTest,
                                    public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(PreferenceStoreReadOnlyTest, ShowsTheStoredValuesAndKeepsChangesInMemory) {
  const fs::path folder = dir_.path() / "data";
  const fs::path file = folder / "preferences.db";
  const fs::path logs = dir_.path() / "logs";
  // The child needs a folder it may write for its log, outside the one under test.
  fs::create_directories(logs);
  { PreferenceStore(file, log_).SetInt("TotalCoins", 70); }
  { PreferenceStore(file, log_).SetInt("TotalCoins", 77); }
  if (GetParam().damaged) WriteGarbage(file);
  const std::string bytes = ReadFile(file);
  // The first of the two launches wrote 70 and the second backed it up before writing 77, so a
  // damaged file falls back to 70.
  const int want = GetParam().damaged ? 70 : 77;
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod(logs.c_str(), 0777);
  ::chmod(file.c_str(), GetParam().folderWritable ? 0444 : 0644);
  ::chmod(PreferenceStore::BackupPath(file).c_str(), 0644);  // readable by the child below
  ::chmod(folder.c_str(), GetParam().folderWritable ? 0777 : 0555);

  // Failed expectations in the child would be lost with it, so it sends its readings through this
  // pipe and the parent judges them.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    // The group goes first: once the user is no longer root, the group cannot be changed. Exit
    // code 3 marks a failure here.
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    Log log;
    log.set_echo(false);
    log.OpenFile(logs / "child.log");
    std::ostringstream report;
    {
      // The inner block destroys the store before the child leaves through _exit, which runs no
      // destructors of its own.
      PreferenceStore store(file, log);
      report << store.GetInt("TotalCoins", -1);
      store.SetInt("TotalCoins", 5);
      store.SetInt("HighScore", 9);
      store.SetString("PlayDate", "today");
      // Read back from the same store: the changes must show although they cannot be saved.
      report << " " << store.GetInt("TotalCoins", -1) << " " << store.GetInt("HighScore", -1) << " "
             << store.GetString("PlayDate", "none");
    }
    const std::string text = report.str();
    ::_exit(::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 4);
  }
  ::close(out[1]);
  std::string report;
  char buffer[256];
  // read returns 0 once every writing end is closed; the parent has closed its own above, or this
  // loop would wait forever. Reading before waiting also keeps a child from blocking on a full
  // pipe.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit codes 3 and 4 stand for a failed change of user and a report not written whole.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::chmod(folder.c_str(), 0700);
  ::chmod(file.c_str(), 0600);

  EXPECT_EQ(report, std::to_string(want) + " 5 9 today");
  const std::string said = ReadFile(logs / "child.log");
  // Three values could not be saved, yet the log may say so only once.
  size_t unsaved = 0;
  for (size_t at = said.find("cannot save"); at != std::string::npos;
       at = said.find("cannot save", at + 1)) {
    ++unsaved;
  }
  EXPECT_EQ(unsaved, 1u) << said;
  EXPECT_TRUE(ReadFile(file) == bytes) << "a read-only file was changed";
  // A file that merely cannot be written, or a damaged one in a closed folder, stays in its place.
  EXPECT_TRUE(SetAsideFiles(folder).empty());
  // With the permissions back, a new launch finds the old value: the 5 was never on the disk.
  EXPECT_EQ(PreferenceStore(file, log_).GetInt("TotalCoins"), want);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreferenceStoreReadOnlyTest,
                         ::testing::Values(ReadOnlyCase{"File", true, false},
                                           ReadOnlyCase{"Folder", false, false},
                                           ReadOnlyCase{"DamagedInFolder", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine

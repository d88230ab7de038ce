#include "engine/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using tessaro::test::TempDir;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void PatchFile(const fs::path& file, const std::string& bytes, std::streamoff at) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(at);
  out << bytes;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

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
    log_.set_echo(false);
    log_.OpenFile(dir_.path() / "test.log");
  }

  std::string LogText() const { return ReadFile(dir_.path() / "test.log"); }

  TempDir dir_;
  fs::path file_ = dir_.path() / "preferences.db";
  Log log_;
};

TEST_F(PreferenceStoreTest, MissingKeysReadTheirDefaults) {
  PreferenceStore store(file_, log_);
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

constexpr int kIntDefault = -7;
constexpr float kFloatDefault = -7.5f;
constexpr const char* kTextDefault = "default";

struct TypeCase {
  const char* name;
  std::string key;
  std::function<void(PreferenceStore&, const std::string& key)> write;
  int wantInt;
  float wantFloat;
  std::string wantText;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << c.name;
}

bool SameFloat(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

class PreferenceStoreTypeTest : public PreferenceStoreTest,
                                public ::testing::WithParamInterface<TypeCase> {
 protected:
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
    PreferenceStore store(file_, log_);
    GetParam().write(store, GetParam().key);
    ExpectReads(store, "while open");
  }
  PreferenceStore reopened(file_, log_);
  ExpectReads(reopened, "after reopening");
}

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
                                                      s.SetString(k, std::string_view());
                                                    },
                                                    kIntDefault, kFloatDefault, ""},
                                           TypeCase{"TextWithNul", "k",
                                                    [](auto& s, auto& k) {
                                                      s.SetString(k, std::string_view("a\0b", 3));
                                                    },
                                                    kIntDefault, kFloatDefault,
                                                    std::string("a\0b", 3)},
                                           TypeCase{"LastWriteDecidesTheType", "k",
                                                    [](auto& s, auto& k) {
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

TEST_F(PreferenceStoreTest, ProcessKilledRightAfterItsWritesLosesNone) {
  constexpr int kWrites = 100;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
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
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  PreferenceStore store(file_, log_);
  for (int i = 0; i < kWrites; ++i) EXPECT_EQ(store.GetInt("key" + std::to_string(i), -1), i);
  EXPECT_EQ(store.GetString("PlayDate"), "01/02/2024 03:04:05");
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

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
    for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(64, 'v'));
  }
  constexpr int kPageSize = 4096;
  ASSERT_GT(fs::file_size(file), 4u * kPageSize);
  PatchFile(file, std::string(kPageSize, '\xA5'), 2 * kPageSize);
}

// A sound SQLite database written by something else, with a table of our name.
void WriteForeignDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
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
  const std::string damagedBytes = ReadFile(file_);
  {
    PreferenceStore store(file_, log_);
    EXPECT_FALSE(store.HasKey("key1"));
    store.SetInt("TotalCoins", 12);
  }
  const std::vector<fs::path> aside = SetAsideFiles(dir_.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadFile(aside[0]) == damagedBytes) << "the set-aside file was altered";
  EXPECT_NE(LogText().find("damaged"), std::string::npos) << LogText();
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
  WriteFile(file_, "damaged again, within the same second");
  { PreferenceStore store(file_, log_); }

  const std::vector<fs::path> aside = SetAsideFiles(dir_.path());
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents{ReadFile(aside[0]), ReadFile(aside[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], "damaged again, within the same second");
  EXPECT_TRUE(contents[1].starts_with("this is no database"));
}

TEST_F(PreferenceStoreTest, CreatesItsFoldersAndFilesForTheOwnerOnly) {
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
    EXPECT_EQ(ModeOf(file.string() + "-wal"), 0600u);
  }
  ::umask(previous);
  EXPECT_EQ(PreferenceStore(file, log_).GetInt("FirstTime"), 1);
}

TEST_F(PreferenceStoreTest, UnusableFolderKeepsValuesInMemory) {
  WriteFile(dir_.path() / "occupied", "a file where the folder should be");
  const fs::path file = dir_.path() / "occupied" / "preferences.db";
  {
    PreferenceStore store(file, log_);
    store.SetInt("TotalCoins", 30);
    EXPECT_EQ(store.GetInt("TotalCoins"), 30);
  }
  EXPECT_NE(LogText().find("in memory"), std::string::npos) << LogText();
  EXPECT_FALSE(PreferenceStore(file, log_).HasKey("TotalCoins"));
}

TEST_F(PreferenceStoreTest, EmptyPathKeepsValuesInMemoryWithoutComplaint) {
  PreferenceStore store("", log_);
  store.SetString("ContinueData", "{}");
  EXPECT_EQ(store.GetString("ContinueData"), "{}");
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace engine

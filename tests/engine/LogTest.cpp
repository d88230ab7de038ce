// The log: what reaches the console in each mode, the file's rights, and its bound.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/PrivateFolder.h"
#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace engine_test {
namespace {

using engine::Log;
using engine::LogLevel;
using tessaro::test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

// Binary mode keeps the bytes as written, so sizes and line ends can be compared exactly; a file
// that cannot be opened reads as empty.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned Mode(const std::filesystem::path& path) {
  struct stat info {};
  // A missing file gives 0, which matches none of the rights expected below, so its absence fails
  // the check.
  if (::stat(path.c_str(), &info) != 0) return 0;
  // Keeps the nine permission bits and drops the file type, so that a folder compares as plain
  // 0700.
  return info.st_mode & 0777;
}

struct ConsoleCase {
  bool echo;
  bool verbose;
  LogLevel level;
  bool shown;
};

TEST(LogTest, ConsoleShowsWarningsAndErrorsAndDebugLinesOnlyWhenVerbose) {
  // Echo rules over the other two: with it off even errors stay away from the console, and verbose
  // does not bring debug lines back.
  const ConsoleCase cases[] = {
      {true, false, LogLevel::Debug, false}, {true, false, LogLevel::Warning, true},
      {true, false, LogLevel::Error, true},  {true, true, LogLevel::Debug, true},
      {true, true, LogLevel::Warning, true}, {false, false, LogLevel::Error, false},
      {false, true, LogLevel::Debug, false},
  };
  for (const ConsoleCase& c : cases) {
    TempDir dir;
    Log log;
    log.set_echo(c.echo);
    log.set_verbose(c.verbose);
    log.OpenFile(dir.path() / "tessaro.log");
    ::testing::internal::CaptureStderr();
    log.Write(c.level, "Total Star --->0");
    const std::string console = ::testing::internal::GetCapturedStderr();
    // Names the table row in a failure, as the loop sets no trace of its own.
    const std::string where = "echo " + std::to_string(c.echo) + " verbose " +
                              std::to_string(c.verbose) + " level " +
                              std::to_string(static_cast<int>(c.level));
    EXPECT_EQ(console.find("Total Star --->0") != std::string::npos, c.shown) << where;
    // The file has every line, whatever the console shows.
    EXPECT_THAT(Read(dir.path() / "tessaro.log"), HasSubstr("Total Star --->0\n")) << where;
  }
}

TEST(LogTest, FileLinesAreMarkedByLevelAndDebugLinesStayPlain) {
  TempDir dir;
  Log log;
  log.set_echo(false);
  log.OpenFile(dir.path() / "tessaro.log");
  // Parts are joined without anything between them; the spaces in the expected text are those the
  // caller wrote.
  log.Print("ShowCoins ------->", 5);
  log.Warn("no sound: ", "no device");
  log.Error("Preferences: cannot save \"", "Coins", "\"");
  EXPECT_EQ(Read(dir.path() / "tessaro.log"),
            "ShowCoins ------->5\nwarning: no sound: no device\n"
            "error: Preferences: cannot save \"Coins\"\n");
}

// Lines are joined without a stream, yet each part reads as a stream would print it.
TEST(LogTest, PrintedPartsReadAsAStreamPrintsThem) {
  TempDir dir;
  Log log;
  log.set_echo(false);
  log.OpenFile(dir.path() / "tessaro.log");
  const std::string text = "text";
  const std::filesystem::path file = "a b/c";
  std::ostringstream expected;
  // Sends the same parts to the log and to a stream with default settings. The log ends each
  // record with a line break, so the stream gets one by hand.
  auto both = [&](const auto&... parts) {
    log.Print(parts...);
    (expected << ... << parts);
    expected << '\n';
  };
  both("ints ", 0, " ", -17, " ", 4000000000u, " ", -9000000000000LL);
  // A stream prints six significant digits by default: 1.2345678f reads 1.23457, 123456789.0f
  // reads 1.23457e+08, and negative zero keeps its sign as -0.
  both("floats ", 0.1f, " ", 1.2345678f, " ", -0.0f, " ", 1e-7f, " ", 123456789.0f, " ", 2.5);
  both("doubles ", 1.0 / 3.0, " ", 1e21, " ", 100.0, " ", 1234567.0);
  // Without boolalpha a stream prints true and false as 1 and 0, so the log must do the same.
  both("chars ", 'x', " ", true, " ", false, " ", text, " ", std::string_view("view"));
  // A stream puts a path in quotes, and prints an unsigned char as the character y, not as the
  // number 121.
  both("path ", file, " unsigned char ", static_cast<unsigned char>('y'));
  EXPECT_EQ(Read(dir.path() / "tessaro.log"), expected.str());
}

TEST(LogTest, FileIsTheOwnersAloneEvenWhenAnOlderOneWasOpenToAll) {
  TempDir dir;
  const auto fresh = dir.path() / "fresh.log";
  const auto older = dir.path() / "older.log";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // log opens the file.
  std::ofstream(older) << "from an older game\n";
  std::filesystem::permissions(older, std::filesystem::perms(0644));
  Log log;
  log.set_echo(false);
  log.OpenFile(fresh);
  EXPECT_EQ(Mode(fresh), 0600u);
  // Opening another file sends later lines there; the older text is kept and only the rights are
  // tightened.
  log.OpenFile(older);
  log.Print("appended");
  EXPECT_EQ(Mode(older), 0600u);
  EXPECT_EQ(Read(older), "from an older game\nappended\n");
}

TEST(LogTest, RollsToOnePreviousFileAndStaysBounded) {
  TempDir dir;
  const auto file = dir.path() / "tessaro.log";
  const auto previous = dir.path() / "tessaro.log.1";
  constexpr std::uintmax_t kLimit = 100;
  Log log;
  log.set_echo(false);
  log.OpenFile(file, kLimit);
  // 10 bytes a line: lines 0-9 fill the first file, 10-19 the second, 20-24 the third.
  for (int i = 0; i < 25; ++i) log.Print("line ", 100 + i, " ");
  EXPECT_LE(std::filesystem::file_size(file), kLimit);
  EXPECT_LE(std::filesystem::file_size(previous), kLimit);
  EXPECT_THAT(Read(file), HasSubstr("line 124"));
  EXPECT_THAT(Read(file), Not(HasSubstr("line 119")));
  EXPECT_THAT(Read(previous), HasSubstr("line 119"));
  EXPECT_THAT(Read(previous), Not(HasSubstr("line 109")));
  EXPECT_EQ(Mode(file), 0600u);
  EXPECT_EQ(Mode(previous), 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tessaro.log.2"));
}

TEST(LogTest, AFileFullFromAnEarlierRunRollsAtTheFirstLine) {
  TempDir dir;
  const auto file = dir.path() / "tessaro.log";
  // 120 characters and a line break make 121 bytes, already above the bound of 100 given below.
  std::ofstream(file) << std::string(120, 'x') << '\n';
  Log log;
  log.set_echo(false);
  log.OpenFile(file, 100);
  log.Print("this launch");
  EXPECT_EQ(Read(file), "this launch\n");
  // The old file is moved aside whole, even though it is larger than the bound.
  EXPECT_EQ(Read(dir.path() / "tessaro.log.1").size(), 121u);
}

TEST(LogTest, FoldersMadeOnTheWayAreTheOwnersAloneAndOldOnesKeepTheirRights) {
  TempDir dir;
  const auto shared = dir.path() / "shared";
  std::filesystem::create_directory(shared);
  // Set outright, because the rights of a new folder depend on the umask of the process running
  // the test.
  std::filesystem::permissions(shared, std::filesystem::perms(0755));
  std::error_code ec;
  // The closing slash leaves an empty last part in the path; the folder before it must still be
  // made, and made private.
  ASSERT_TRUE(engine::CreatePrivateFolders(shared / "a" / "b" / "tessaro/", ec)) << ec.message();
  EXPECT_EQ(Mode(shared), 0755u);
  EXPECT_EQ(Mode(shared / "a"), 0700u);
  EXPECT_EQ(Mode(shared / "a" / "b"), 0700u);
  EXPECT_EQ(Mode(shared / "a" / "b" / "tessaro"), 0700u);
  EXPECT_TRUE(engine::CreatePrivateFolders(shared / "a", ec));  // there already: fine

  std::ofstream(dir.path() / "file") << "not a folder";
  // A file stands where a folder is needed on the way, so nothing can be made below it and ec has
  // to carry the reason.
  EXPECT_FALSE(engine::CreatePrivateFolders(dir.path() / "file" / "below", ec));
  EXPECT_TRUE(ec);
  // The folder named is itself a file: the answer says so, never "Success".
  EXPECT_FALSE(engine::CreatePrivateFolders(dir.path() / "file", ec));
  EXPECT_EQ(ec, std::errc::not_a_directory) << ec.message();
}

TEST(LogTest, EachRecordIsOneBoundedLine) {
  TempDir dir;
  Log log;
  log.set_echo(false);
  log.OpenFile(dir.path() / "tessaro.log");
  // Line breaks inside a message are written as visible \n and \r\n, so one record cannot pass for
  // several.
  log.Warn("first\nsecond\r\nthird");
  log.Print("clickToContinue ------->", std::string(5 * 1024 * 1024, 'x'));
  // A cut never splits a character: 3-byte characters from just before the bound on.
  log.Print(std::string(Log::kMaxLine - 2, 'y'), "\u4e2d\u4e2d");
  const std::string text = Read(dir.path() / "tessaro.log");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Stops the test here when the count is wrong, since the lines are indexed below; the shortened
  // text keeps megabytes out of the failure message.
  ASSERT_EQ(lines.size(), 3u) << text.substr(0, 200);
  EXPECT_EQ(lines[0], "warning: first\\nsecond\\r\\nthird");
  // The 40 bytes on top leave room for the note that tells how much was cut.
  EXPECT_LE(lines[1].size(), Log::kMaxLine + 40);
  EXPECT_THAT(lines[1], HasSubstr("more bytes)"));
  // Two bytes are left before the bound and the next character needs three, so the cut falls
  // before it: both characters go, 2 * 3 = 6 bytes.
  EXPECT_THAT(lines[2], HasSubstr(std::string(Log::kMaxLine - 2, 'y') + " ... (6 more bytes)"));
}

TEST(LogTest, ALinkInTheLogsPlaceIsNotFollowed) {
  TempDir dir;
  const auto other = dir.path() / "bashrc";
  std::ofstream(other) << "export PATH\n";
  std::filesystem::permissions(other, std::filesystem::perms(0644));
  // The link has the log's own name and points at a file readable by all, so following it would
  // show in that file's text or in its rights.
  std::filesystem::create_symlink(other, dir.path() / "tessaro.log");
  {
    Log log;
    log.set_echo(false);
    log.OpenFile(dir.path() / "tessaro.log");
    log.Warn("Preferences: something");
  }
  EXPECT_EQ(Read(other), "export PATH\n");
  EXPECT_EQ(Mode(other), 0644u);
}

TEST(LogTest, EngineKeepsItsDataFolderAndLogPrivate) {
  TempDir dir;
  // Neither folder exists yet, so the engine has to make both, and both must be closed to others.
  const auto data = dir.path() / "home" / "tessaro";
  {
    // The inner block ends the engine before its files are looked at.
    engine::Engine e({.dataDir = data, .seed = 1, .logToStderr = false});
    e.log().Print("Total Star --->", 0);
  }
  EXPECT_EQ(Mode(dir.path() / "home"), 0700u);
  EXPECT_EQ(Mode(data), 0700u);
  EXPECT_EQ(Mode(data / "engine.log"), 0600u);
  EXPECT_THAT(Read(data / "engine.log"), HasSubstr("Total Star --->0\n"));
}

TEST(LogTest, EngineWritesItsLogUnderTheNameTheApplicationGives) {
  TempDir dir;
  {
    engine::Engine e(
        {.dataDir = dir.path(), .seed = 1, .logToStderr = false, .logFileName = "hop.log"});
    e.log().Print("RewardCollected");
  }
  EXPECT_THAT(Read(dir.path() / "hop.log"), HasSubstr("RewardCollected\n"));
  // The given name replaces the default one; no second log is left beside it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "engine.log"));
}

}  // namespace
}  // namespace engine_test

// The tessaro command as a player or a script runs it.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Result {
  // The exit code, or -1 when the command could not be started or did not exit normally.
  int status;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the built binary with fixed arguments (no user input reaches the command line).
Result RunTessaro(const std::string& args) {
  // A folder of its own for stderr, so the file never lands in the data folder under test.
  const TempDir console;
  const auto errFile = console.path() / "stderr";
  // popen hands back one stream only. Sending stderr to a file keeps the two outputs apart, which
  // the tests of the console and of error messages depend on.
  const std::string command = std::string(TESSARO_BINARY) + " " + args + " 2>" + errFile.string();
  Result r{-1, "", ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) r.out += buffer.data();
  // pclose waits for the command to end, so it has to come before the stderr file is read.
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = Read(errFile);
  return r;
}

// Frame times differ from run to run, so the text is cut at their first mention to make two
// summaries comparable. Without such a line npos keeps the whole text.
std::string WithoutTimes(const std::string& summary) {
  const size_t at = summary.find("frame time");
  return summary.substr(0, at);
}

TEST(CommandLineTest, AnswersHelpAndVersion) {
  const Result help = RunTessaro("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  const Result version = RunTessaro("--version");
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the very start, so this asks whether the output begins
  // with the name.
  EXPECT_EQ(version.out.rfind("tessaro ", 0), 0u) << version.out;
}

TEST(CommandLineTest, RunsHeadlessFramesAndExitsCleanly) {
  TempDir data;
  const Result r = RunTessaro("--headless --frames 30 --data-dir " + data.path().string());
  EXPECT_EQ(r.status, 0);
}

TEST(CommandLineTest, AutoplayWithTheSameSeedPlaysTheSameGame) {
  // Two fresh folders, because progress stored by the first run would change the second.
  TempDir first, second;
  const std::string args = "--headless --autoplay --autoplay-skill 0.7 --frames 4000 --seed 5 ";
  const Result a = RunTessaro(args + "--data-dir " + first.path().string());
  const Result b = RunTessaro(args + "--data-dir " + second.path().string());
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  // These two make sure a summary was printed at all; two empty outputs would also be equal.
  EXPECT_NE(a.out.find("landings on a new block"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("frame time median"), std::string::npos) << a.out;
  EXPECT_EQ(WithoutTimes(a.out), WithoutTimes(b.out));
}

// The figure after "name " in the bot's summary.
long long Figure(const std::string& summary, const std::string& name) {
  // The leading newline ties the name to the start of a line, so it cannot match the tail of a
  // longer name. A figure on the very first line is therefore not found.
  const size_t at = summary.find("\n" + name + " ");
  if (at == std::string::npos) return -1;
  // The 2 stands for the newline and the space around the name: for "resumes", 7 letters long, the
  // number starts at at + 9.
  return std::stoll(summary.substr(at + name.size() + 2));
}

TEST(CommandLineTest, ASecondLaunchOnTheSameDataContinuesTheStoredRun) {
  TempDir data;
  const std::string args =
      "--headless --autoplay --frames 3000 --seed 4 --data-dir " + data.path().string();
  const Result first = RunTessaro(args);
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(Figure(first.out, "runs started"), 1) << first.out;
  // The same arguments name the same data folder, so this launch finds what the first one stored
  // and must resume that run and not start another.
  const Result second = RunTessaro(args);
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(Figure(second.out, "runs started"), 0) << second.out;
  EXPECT_EQ(Figure(second.out, "resumes"), 1) << second.out;
  EXPECT_GE(Figure(second.out, "best score"), Figure(first.out, "best score")) << second.out;
}

TEST(CommandLineTest, TakesOnlyTheLanguagesItHas) {
  TempDir data;
  const std::string tail = " --headless --frames 5 --data-dir " + data.path().string();
  EXPECT_EQ(RunTessaro("--language zh" + tail).status, 0);
  EXPECT_EQ(RunTessaro("--language en" + tail).status, 0);
  // Only failure is asked for here, not a particular exit code.
  EXPECT_NE(RunTessaro("--language fr" + tail).status, 0);
}

TEST(CommandLineTest, ConsoleShowsDebugLinesOnlyWhenVerboseAndTheLogKeepsThem) {
  TempDir quiet, verbose;
  const std::string args = "--headless --autoplay --frames 200 --seed 2 --data-dir ";
  const Result q = RunTessaro(args + quiet.path().string());
  // Both runs share seed and frames and differ only in --verbose, so their summaries can be
  // compared below.
  const Result v = RunTessaro(args + verbose.path().string() + " --verbose");
  ASSERT_EQ(q.status, 0);
  ASSERT_EQ(v.status, 0);
  // Wholly empty, so any line on the quiet console fails this, not just a debug line.
  EXPECT_EQ(q.err, "");
  // A fresh data folder opens with the tutorial, whose instructions are debug lines too.
  EXPECT_THAT(v.err, HasSubstr("InstrctionMsg------------>"));
  // The summary is on standard output either way, and never mixed with the debug lines.
  EXPECT_THAT(q.out, HasSubstr("landings on a new block"));
  EXPECT_THAT(v.out, Not(HasSubstr("InstrctionMsg")));
  EXPECT_EQ(WithoutTimes(q.out), WithoutTimes(v.out));
  // Read from the run without --verbose: the option governs the console, not the log file.
  EXPECT_THAT(Read(quiet.path() / "tessaro.log"), HasSubstr("InstrctionMsg------------>"));
}

TEST(CommandLineTest, DataOptionReadsTheNamedFolderAndStopsClearlyOnABrokenOne) {
  TempDir copy, player;
  // A copy, so that breaking a file below leaves the built data as it was for other tests.
  std::filesystem::copy(std::filesystem::path(TESSARO_BINARY).parent_path() / "data",
                        copy.path() / "data", std::filesystem::copy_options::recursive);
  const std::string tail = " --headless --frames 10 --data-dir " + player.path().string();
  EXPECT_EQ(RunTessaro("--data " + (copy.path() / "data").string() + tail).status, 0);

  // The temporary stream closes at the end of the statement, so the file is complete before the
  // command reads it. The JSON itself is well formed; only the type of leveldatas is wrong.
  std::ofstream(copy.path() / "data" / "levels.json", std::ios::trunc) << "{\"leveldatas\": 3}";
  const Result broken = RunTessaro("--data " + (copy.path() / "data").string() + tail);
  EXPECT_EQ(broken.status, 2);
  EXPECT_THAT(broken.err, HasSubstr("levels.json"));
  EXPECT_THAT(broken.err, HasSubstr("leveldatas"));

  // The player's folder holds no game data, so the first file missed is the one that must be
  // named.
  const Result empty = RunTessaro("--data " + player.path().string() + tail);
  EXPECT_EQ(empty.status, 2);
  EXPECT_THAT(empty.err, HasSubstr("game.json"));
}

// A data file that never ends or waits for a writer stops the start at once, naming the file
// (a hang here runs into the test's time limit).
TEST(CommandLineTest, DataFilesThatAreNoRegularFilesAreRefused) {
  TempDir copy, player;
  const auto data = copy.path() / "data";
  std::filesystem::copy(std::filesystem::path(TESSARO_BINARY).parent_path() / "data", data,
                        std::filesystem::copy_options::recursive);
  const std::string tail = " --headless --frames 10 --data-dir " + player.path().string();
  // mkfifo fails on a path that exists, so the regular file has to go first.
  std::filesystem::remove(data / "levels.json");
  ASSERT_EQ(::mkfifo((data / "levels.json").c_str(), 0600), 0);
  // Nothing ever writes to the pipe, so a plain open for reading would block for good.
  const Result fifo = RunTessaro("--data " + data.string() + tail);
  EXPECT_EQ(fifo.status, 2);
  EXPECT_THAT(fifo.err, HasSubstr("levels.json"));
  std::filesystem::remove(data / "levels.json");
  // Reached through a link, /dev/zero delivers bytes without end, so reading to the end of the
  // file would never finish.
  std::filesystem::create_symlink("/dev/zero", data / "levels.json");
  const Result endless = RunTessaro("--data " + data.string() + tail);
  EXPECT_EQ(endless.status, 2);
  EXPECT_THAT(endless.err, HasSubstr("levels.json"));
}

TEST(CommandLineTest, ADataFolderThatIsAFileSaysWhatIsWrong) {
  TempDir player;
  std::ofstream(player.path() / "file") << "x";
  const Result r =
      RunTessaro("--headless --frames 1 --data-dir " + (player.path() / "file").string());
  // The system's reason for the failure must reach the player. "Success" is the text for error
  // number 0, which would show that the real error had been lost.
  EXPECT_THAT(r.err, HasSubstr("Not a directory"));
  EXPECT_THAT(r.err, Not(HasSubstr("Success")));
}

}  // namespace
}  // namespace tessaro::test

// The tessaro command as a player or a script runs it.
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

struct Result {
  int status;
  std::string out;
};

// Runs the built binary with fixed arguments (no user input reaches the command line).
Result RunTessaro(const std::string& args) {
  const std::string command = std::string(TESSARO_BINARY) + " " + args + " 2>/dev/null";
  Result r{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) r.out += buffer.data();
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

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
  EXPECT_EQ(version.out.rfind("tessaro ", 0), 0u) << version.out;
}

TEST(CommandLineTest, RunsHeadlessFramesAndExitsCleanly) {
  TempDir data;
  const Result r = RunTessaro("--headless --frames 30 --data-dir " + data.path().string());
  EXPECT_EQ(r.status, 0);
}

TEST(CommandLineTest, AutoplayWithTheSameSeedPlaysTheSameGame) {
  TempDir first, second;
  const std::string args = "--headless --autoplay --autoplay-skill 0.7 --frames 4000 --seed 5 ";
  const Result a = RunTessaro(args + "--data-dir " + first.path().string());
  const Result b = RunTessaro(args + "--data-dir " + second.path().string());
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_NE(a.out.find("landings on a new block"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("frame time median"), std::string::npos) << a.out;
  EXPECT_EQ(WithoutTimes(a.out), WithoutTimes(b.out));
}

// The figure after "name " in the bot's summary.
long long Figure(const std::string& summary, const std::string& name) {
  const size_t at = summary.find("\n" + name + " ");
  if (at == std::string::npos) return -1;
  return std::stoll(summary.substr(at + name.size() + 2));
}

TEST(CommandLineTest, ASecondLaunchOnTheSameDataContinuesTheStoredRun) {
  TempDir data;
  const std::string args =
      "--headless --autoplay --frames 3000 --seed 4 --data-dir " + data.path().string();
  const Result first = RunTessaro(args);
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(Figure(first.out, "runs started"), 1) << first.out;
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
  EXPECT_NE(RunTessaro("--language fr" + tail).status, 0);
}

}  // namespace
}  // namespace tessaro::test

// Where the game looks for its scene data when no --data folder is named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/DataError.h"
#include "game/data/SceneData.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

using ::testing::HasSubstr;

// The stream is a temporary that closes at the end of the statement, so the file is on disk before
// any search starts.
void PutData(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "game.json") << "{}";
}

// The share folder is found from bin by way of its parent. It stays in place when the second
// folder is added, so the last check shows precedence and not just a find. Both sides are
// canonical paths because a temporary folder may lie behind a symbolic link.
TEST(DataDirTest, FindsDataBesideTheExecutableFirstThenTheInstalledShareFolder) {
  TempDir root;
  const auto bin = root.path() / "bin";
  std::filesystem::create_directories(bin);
  PutData(root.path() / "share" / "tessaro" / "data");
  EXPECT_EQ(FindDataDir(bin), std::filesystem::canonical(root.path() / "share/tessaro/data"));
  PutData(bin / "data");
  EXPECT_EQ(FindDataDir(bin), std::filesystem::canonical(bin / "data"));
}

TEST(DataDirTest, AFolderWithoutGameJsonDoesNotCount) {
  TempDir root;
  const auto bin = root.path() / "bin";
  std::filesystem::create_directories(bin / "data");
  PutData(root.path() / "share" / "tessaro" / "data");
  EXPECT_EQ(FindDataDir(bin), std::filesystem::canonical(root.path() / "share/tessaro/data"));
}

TEST(DataDirTest, NoDataNamesEveryPlaceSearchedAndTheOverride) {
  TempDir root;
  const auto bin = root.path() / "bin";
  std::filesystem::create_directories(bin);
  try {
    FindDataDir(bin);
    // A normal return would otherwise let the test pass without checking the message.
    FAIL() << "found data in an empty tree";
  } catch (const engine::DataError& e) {
    EXPECT_THAT(e.what(), HasSubstr((bin / "data").string()));
    EXPECT_THAT(e.what(), HasSubstr((root.path() / "share/tessaro/data").string()));
    EXPECT_THAT(e.what(), HasSubstr("--data"));
  }
}

// Uses the real data folder, unlike the tests above, which build their own trees.
TEST(DataDirTest, TheBuiltTestsFindTheRepositoryDataBesideThem) {
  EXPECT_TRUE(std::filesystem::is_regular_file(DataDir() / "levels.json"));
}

}  // namespace
}  // namespace tessaro::test

// The browser build as the score service serves it: the folder's files and nothing outside it.
#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "server/StaticFiles.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
using server::ServeStaticFile;

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  // The unnamed stream closes at the end of the statement, so the bytes are in the file when Write
  // returns.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Each case gets a folder web with a few files and, beside it, secret.txt, which a single step up
// from web would reach.
class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(root() / "index.html", "<!doctype html>");
    Write(root() / "tessaro.js", "var Module;");
    // The length is given because the bytes begin with a NUL, where a plain C string would already
    // end.
    Write(root() / "tessaro.wasm", std::string("\0asm-plain", 10));
    Write(root() / "fonts" / "a.ttf", "font");
    Write(dir_.path() / "secret.txt", "outside");
  }
  fs::path root() const { return dir_.path() / "web"; }
  TempDir dir_;
};

TEST_F(StaticFilesTest, ServesTheFolderWithItsTypesAndIndexAtTheTop) {
  const auto page = ServeStaticFile(root(), "/", true);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!doctype html>");
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(ServeStaticFile(root(), "/tessaro.js", true).contentType, "application/javascript");
  EXPECT_EQ(ServeStaticFile(root(), "/tessaro.wasm", false).contentType, "application/wasm");
  EXPECT_EQ(ServeStaticFile(root(), "/fonts/a.ttf", false).body, "font");
}

TEST_F(StaticFilesTest, RefusesEveryPathThatCouldLeaveTheFolder) {
  // Nothing in the path /link.txt itself looks wrong; it has to be refused for where the link
  // leads.
  fs::create_symlink(dir_.path() / "secret.txt", root() / "link.txt");
  for (const char* path :
       {"/../secret.txt", "/fonts/../../secret.txt", "/./index.html", "//secret.txt", "/fonts/",
        "/fonts", "/link.txt", "index.html", "/..\\secret.txt", "/missing.js", ""}) {
    SCOPED_TRACE(path);
    const auto answer = ServeStaticFile(root(), path, true);
    // A forbidden path and a missing file get the same bare 404, so the answer does not tell them
    // apart.
    EXPECT_EQ(answer.status, 404);
    EXPECT_TRUE(answer.body.empty());
  }
  // The 11 bytes of /index.html, the NUL and .js make 15. Without the length the view would end at
  // the NUL and name a page that exists.
  EXPECT_EQ(ServeStaticFile(root(), std::string_view("/index.html\0.js", 15), true).status, 404);
}

TEST_F(StaticFilesTest, GivesTheGzipCopyOfABinaryOnlyToAClientThatTakesItAndOnlyWhenFresh) {
  // Written after SetUp made the originals, so the copies are not older than they are.
  Write(root() / "tessaro.wasm.gz", "packed");
  Write(root() / "tessaro.js.gz", "packed-js");
  const auto packed = ServeStaticFile(root(), "/tessaro.wasm", true);
  EXPECT_EQ(packed.body, "packed");
  EXPECT_EQ(packed.contentEncoding, "gzip");
  // The type is that of the file inside, not of the packing.
  EXPECT_EQ(packed.contentType, "application/wasm");
  const auto plain = ServeStaticFile(root(), "/tessaro.wasm", false);
  EXPECT_EQ(plain.body, std::string("\0asm-plain", 10));
  EXPECT_EQ(plain.contentEncoding, "");
  // Text goes as it is: the HTTP server compresses it on the way.
  EXPECT_EQ(ServeStaticFile(root(), "/tessaro.js", true).body, "var Module;");
  // A copy older than a rebuilt file is stale.
  fs::last_write_time(root() / "tessaro.wasm.gz",
                      fs::last_write_time(root() / "tessaro.wasm") - std::chrono::hours(1));
  // The client still takes gzip, so it is the copy's age that rules it out.
  EXPECT_EQ(ServeStaticFile(root(), "/tessaro.wasm", true).contentEncoding, "");
}

}  // namespace
}  // namespace tessaro::test

/*
 * Turns a request path into a file's bytes, or into the default 404 answer. Inside judges the path
 * as text, then the file system has to confirm a regular file that StaysUnder finds within the
 * root. TypeOf picks the content type and says whether a packed copy may stand in, and Read loads
 * the file chosen.
 */
#include "server/StaticFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tessaro::server {

namespace fs = std::filesystem;

namespace {

struct FileType {
  const char* extension;
  const char* contentType;
  bool precompressed;  // binary: the HTTP server does not compress it, a ".gz" copy is used
};

constexpr FileType kTypes[] = {
    {".html", "text/html; charset=utf-8", false},
    {".js", "application/javascript", false},
    {".json", "application/json", false},
    {".css", "text/css", false},
    {".svg", "image/svg+xml", false},
    {".txt", "text/plain; charset=utf-8", false},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".png", "image/png", false},
    {".ico", "image/x-icon", false},
    {".ttf", "font/ttf", true},
};
constexpr FileType kOther{"", "application/octet-stream", false};

// Case counts, and so does only the last extension: logo.PNG and app.wasm.gz both end at kOther.
const FileType& TypeOf(const fs::path& file) {
  const std::string extension = file.extension().string();
  for (const FileType& type : kTypes) {
    if (extension == type.extension) return type;
  }
  return kOther;
}

// The path's segments joined under `root`, or empty when a segment is not a plain name.
fs::path Inside(const fs::path& root, std::string_view path) {
  if (path.empty() || path.front() != '/') return {};
  path.remove_prefix(1);
  if (path.empty()) return root / "index.html";
  fs::path file = root;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    // An empty segment comes from a doubled slash, as in /a//b. The length 3 is spelled out
    // because the set contains a NUL, where a plain C string would end.
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("\\\0:", 3)) != std::string_view::npos) {
      return {};
    }
    file /= std::string(segment);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
    if (path.empty()) return {};  // a folder, not a file
  }
  return file;
}

bool Read(const fs::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Whether `file`, links followed, still lies under `root`.
bool StaysUnder(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  const fs::path base = fs::canonical(root, ec);
  if (ec) return false;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return false;
  // Compares whole components: /srv/web2/a is not under /srv/web, though a string prefix test
  // would say so.
  const auto [end, unused] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  return end == base.end();
}

}  // namespace

StaticAnswer ServeStaticFile(const fs::path& root, std::string_view path, bool acceptsGzip) {
  StaticAnswer answer;
  const fs::path file = Inside(root, path);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec) || !StaysUnder(root, file)) return answer;
  const FileType& type = TypeOf(file);
  fs::path source = file;
  if (acceptsGzip && type.precompressed) {
    fs::path packed = file;
    packed += ".gz";
    std::error_code packedError;
    std::error_code fileError;
    // On an error last_write_time returns the earliest time, so a failure on the original would
    // make any copy look newer; hence the error codes are tested too. Equal times count as fresh.
    const bool fresh =
        fs::is_regular_file(packed, packedError) &&
        fs::last_write_time(packed, packedError) >= fs::last_write_time(file, fileError) &&
        !packedError && !fileError && StaysUnder(root, packed);
    if (fresh) {
      source = packed;
      answer.contentEncoding = "gzip";
    }
  }
  if (!Read(source, answer.body)) {
    answer.body.clear();
    // May already say gzip here, and a refusal must not carry an encoding.
    answer.contentEncoding.clear();
    return answer;
  }
  answer.status = 200;
  // The type of the file asked for, even when its packed copy is sent: the encoding tells the
  // client to unpack it.
  answer.contentType = type.contentType;
  return answer;
}

}  // namespace tessaro::server

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaro::server {

// A file of the browser build, as the service answers a GET for it.
struct StaticAnswer {
  int status = 404;
  std::string body;
  std::string contentType;      // empty for a refusal
  std::string contentEncoding;  // "gzip" when the body is the file's precompressed copy
};

// The file at `path` (the request's decoded path, "/" for index.html) under `root`. Refused
// (404) for anything that could leave the folder: "..", "." or empty segments, a backslash, a
// NUL, a link that points out of it; and for what is not a regular file. A client that takes
// gzip gets the ".gz" beside a binary file (the WebAssembly and the packed data, which make up
// most of the page's bytes) when that copy is not older than the file: the text files are
// compressed by the HTTP server on the way, and a copy older than its file is never served.
StaticAnswer ServeStaticFile(const std::filesystem::path& root, std::string_view path,
                             bool acceptsGzip);

}  // namespace tessaro::server

#include "engine/base/Log.h"

#include <cstdio>

namespace engine {

void Log::OpenFile(const std::filesystem::path& file) {
  file_.open(file, std::ios::app);
}

void Log::Write(std::string_view line) {
  if (echo_) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_.is_open()) {
    file_ << line << '\n';
    file_.flush();
  }
}

}  // namespace engine

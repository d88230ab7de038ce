#include "engine/base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace engine {

namespace {

std::string_view Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
    case LogLevel::Debug:
      break;
  }
  return "";
}

}  // namespace

Log::~Log() {
  CloseFile();
}

Log::Log(Log&& other) noexcept {
  *this = std::move(other);
}

Log& Log::operator=(Log&& other) noexcept {
  if (this == &other) return *this;
  CloseFile();
  path_ = std::move(other.path_);
  fd_ = std::exchange(other.fd_, -1);
  size_ = other.size_;
  rollSize_ = other.rollSize_;
  echo_ = other.echo_;
  verbose_ = other.verbose_;
  return *this;
}

void Log::OpenFile(const std::filesystem::path& file, std::uintmax_t rollSize) {
  CloseFile();
  path_ = file;
  rollSize_ = rollSize;
  Reopen();
}

bool Log::Reopen() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  // A log from an older game may have been made readable by everyone: it holds the player's
  // play, so it is theirs alone from now on.
  ::fchmod(fd_, 0600);
  struct stat info {};
  size_ = ::fstat(fd_, &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
  return true;
}

void Log::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Log::Roll() {
  CloseFile();
  std::filesystem::path previous = path_;
  previous += ".1";
  std::error_code ec;
  std::filesystem::rename(path_, previous, ec);
  if (!Reopen()) return;
  // Could not set the full file aside: start it again rather than let it grow without end.
  if (ec && ::ftruncate(fd_, 0) == 0) size_ = 0;
}

void Log::Write(LogLevel level, std::string_view line) {
  std::string text(Prefix(level));
  text.append(line);
  text.push_back('\n');
  if (echo_ && (verbose_ || level != LogLevel::Debug)) {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  if (fd_ < 0) return;
  if (size_ > 0 && size_ + text.size() > rollSize_) {
    Roll();
    if (fd_ < 0) return;
  }
  const ssize_t written = ::write(fd_, text.data(), text.size());
  if (written > 0) size_ += static_cast<std::uintmax_t>(written);
}

}  // namespace engine

#include "engine/base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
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

// The record as one bounded line: breaks written as \n and \r, the rest cut at a whole
// character with a word of how much was left out.
void AppendOneLine(std::string& out, std::string_view line) {
  size_t kept = 0;
  for (; kept < line.size() && out.size() < Log::kMaxLine; ++kept) {
    const char c = line[kept];
    if (c == '\n' || c == '\r') {
      out += c == '\n' ? "\\n" : "\\r";
    } else {
      out.push_back(c);
    }
  }
  if (kept == line.size()) return;
  // Back to the start of a UTF-8 character, so the cut line is still valid text.
  while (kept > 0 && (static_cast<unsigned char>(line[kept]) & 0xC0) == 0x80) {
    --kept;
    out.pop_back();
  }
  out += " ... (" + std::to_string(line.size() - kept) + " more bytes)";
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
  // Never through a link: it would append the player's play to another file and change its mode.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0 && errno == ELOOP && echo_) {
    const std::string line = "warning: the log " + path_.string() +
                             " is a symbolic link; it is not followed, the log goes to the "
                             "console only\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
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
  // Room for the longest record, once: lines of play reuse it.
  if (text_.capacity() < kMaxLine + 256) text_.reserve(kMaxLine + 256);
  std::string& text = text_;
  text.clear();
  text.append(Prefix(level));
  AppendOneLine(text, line);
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

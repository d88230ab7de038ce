#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

// The log: plain lines to the log file, and warnings and errors (every line when verbose) to
// standard error. The file is the player's own (0600) and stays bounded: past its roll size it
// becomes `<file>.1`, replacing the older one, and a new file begins, so at most two are kept.
class Log {
 public:
  static constexpr std::uintmax_t kRollSize = 1024 * 1024;
  // A record longer than this is cut (saying how much was left out); its line breaks are
  // written as \n, so that each record is one line of the file.
  static constexpr std::size_t kMaxLine = 4096;

  Log() = default;
  ~Log();
  // Moving hands the open file over; a copy would write the same file twice.
  Log(Log&& other) noexcept;
  Log& operator=(Log&& other) noexcept;

  // Appends to `file`, creating it 0600 (and making an older, wider one so); a file that
  // cannot be opened, or a symbolic link in its place (never followed), leaves only the console.
  void OpenFile(const std::filesystem::path& file, std::uintmax_t rollSize = kRollSize);
  // False: nothing reaches standard error (tests keep their output clean).
  void set_echo(bool toStderr) { echo_ = toStderr; }
  // True: debug lines reach standard error too, not only the file.
  void set_verbose(bool verbose) { verbose_ = verbose; }

  void Write(std::string_view line) { Write(LogLevel::Debug, line); }
  void Write(LogLevel level, std::string_view line);

  // Writes the pieces one after another with nothing between: Print("ShowCoins ------->", 5).
  template <class... Parts>
  void Print(const Parts&... parts) {
    Write(LogLevel::Debug, Join(parts...));
  }
  // Something went wrong that the game gets over; the player or a developer may want to know.
  template <class... Parts>
  void Warn(const Parts&... parts) {
    Write(LogLevel::Warning, Join(parts...));
  }
  // Something is lost or cannot work (progress that cannot be saved, a routine that threw).
  template <class... Parts>
  void Error(const Parts&... parts) {
    Write(LogLevel::Error, Join(parts...));
  }

 private:
  template <class... Parts>
  static std::string Join(const Parts&... parts) {
    std::ostringstream line;
    (line << ... << parts);
    return line.str();
  }
  bool Reopen();
  void Roll();
  void CloseFile();

  std::filesystem::path path_;
  int fd_ = -1;
  std::uintmax_t size_ = 0;
  std::uintmax_t rollSize_ = kRollSize;
  bool echo_ = true;
  bool verbose_ = false;
};

}  // namespace engine

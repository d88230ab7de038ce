#pragma once

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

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
  // Joins into a text kept with its room, as a stream would print each part: lines written
  // during play (a star earned, a score shown) make nothing on the heap.
  template <class... Parts>
  std::string_view Join(const Parts&... parts) {
    // Room for a whole line from the first one on, which is printed before play.
    if (joined_.capacity() < kMaxLine) joined_.reserve(kMaxLine);
    joined_.clear();
    (Append(joined_, parts), ...);
    return joined_;
  }
  template <class T>
  static void Append(std::string& out, const T& part) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      out.append(std::string_view(part));
    } else if constexpr (std::is_same_v<U, char> || std::is_same_v<U, signed char> ||
                         std::is_same_v<U, unsigned char>) {
      out.push_back(static_cast<char>(part));
    } else if constexpr (std::is_same_v<U, bool>) {
      out.push_back(part ? '1' : '0');
    } else if constexpr (std::is_integral_v<U> || std::is_floating_point_v<U>) {
      char digits[64];
      std::to_chars_result end;
      if constexpr (std::is_integral_v<U>) {
        end = std::to_chars(digits, digits + sizeof digits, part);
      } else {
        // A stream's default: six significant digits, the shorter of fixed and scientific.
        end = std::to_chars(digits, digits + sizeof digits, part, std::chars_format::general, 6);
      }
      out.append(digits, end.ptr);
    } else {
      std::ostringstream streamed;
      streamed << part;
      out.append(streamed.str());
    }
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
  std::string joined_;  // the pieces of the record being printed
  std::string text_;    // the line being written, prefix and line break included
};

}  // namespace engine

#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

// The debug log: plain lines to standard error and, when a file is open, to the log file.
class Log {
 public:
  Log() = default;
  // Appends to `file`; a file that cannot be opened leaves only standard error.
  void OpenFile(const std::filesystem::path& file);
  void set_echo(bool toStderr) { echo_ = toStderr; }

  void Write(std::string_view line);

  // Writes the pieces one after another with nothing between: Print("ShowCoins ------->", 5).
  template <class... Parts>
  void Print(const Parts&... parts) {
    std::ostringstream line;
    (line << ... << parts);
    Write(line.str());
  }

 private:
  std::ofstream file_;
  bool echo_ = true;
};

}  // namespace engine

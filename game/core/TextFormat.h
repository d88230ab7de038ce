#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// Fills "{0}", "{1}", ... of a scene text with `args`; "{{" and "}}" stand for single braces.
// A placeholder without an argument is kept as written.
inline std::string FormatText(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' &&
        format[i + 1] <= '9') {
      const auto index = static_cast<size_t>(format[i + 1] - '0');
      if (index < args.size()) {
        out += args[index];
        i += 2;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace tessaro

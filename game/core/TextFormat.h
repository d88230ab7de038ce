#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

namespace detail {

template <class Args>
void AppendFormatted(std::string& out, std::string_view format, const Args& args) {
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
        out += *(args.begin() + static_cast<std::ptrdiff_t>(index));
        i += 2;
        continue;
      }
    }
    out += c;
  }
}

}  // namespace detail

// Fills "{0}", "{1}", ... of a scene text with `args`; "{{" and "}}" stand for single braces.
// A placeholder without an argument is kept as written.
inline std::string FormatText(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  detail::AppendFormatted(out, format, args);
  return out;
}

// The same text written over `out` in the room it has: a label's text changed while a screen
// shows (a count, a price), or set again when a screen is built again, is formatted without
// going to the heap.
inline void FormatTextInto(std::string& out, std::string_view format,
                           const std::vector<std::string>& args) {
  out.clear();
  detail::AppendFormatted(out, format, args);
}

inline void FormatTextInto(std::string& out, std::string_view format,
                           std::initializer_list<std::string_view> args) {
  out.clear();
  detail::AppendFormatted(out, format, args);
}

// The same text written onto the end of `out`.
inline void AppendFormattedText(std::string& out, std::string_view format,
                                std::initializer_list<std::string_view> args) {
  detail::AppendFormatted(out, format, args);
}

}  // namespace tessaro

#pragma once

#include <cstdio>
#include <string>

namespace tessaro {

// The read-outs' "00" format: at least two digits with a leading zero (7 → 07, -1 → -01).
inline std::string Format00(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, value < 0 ? "-%02lld" : "%02lld",
                value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
  return buffer;
}

}  // namespace tessaro

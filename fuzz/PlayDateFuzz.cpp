// The stored date of the daily reward. Any text either reads as a time or as none (a first
// launch); a time the game wrote reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/Device.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Device device;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto read = device.ParseLocalDateTime(text);
  if (!read) return 0;
  const std::string written = device.FormatLocalDateTime(*read);
  const auto back = device.ParseLocalDateTime(written);
  Require(back.has_value());
  Require(device.FormatLocalDateTime(*back) == written);
  return 0;
}

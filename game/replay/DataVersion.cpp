/*
 * Runs the names and bytes of three data files through one 64-bit hash and returns it as
 * zero-padded hex.
 */
#include "game/replay/DataVersion.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace tessaro {

std::string DataVersion(const std::filesystem::path& folder) {
  // FNV-1a over each file's name and bytes, in a fixed order.
  uint64_t hash = 0xcbf29ce484222325ull;
  const auto mix = [&hash](std::string_view bytes) {
    for (const char c : bytes) {
      // The cast keeps a byte such as 0xE9 from widening as a negative number where char is
      // signed, which would alter the hash's upper bits.
      hash ^= static_cast<uint8_t>(c);
      hash *= 0x100000001b3ull;
    }
  };
  for (const char* name : std::array{"game.json", "levels.json", "texts.json"}) {
    std::ifstream in(folder / name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    mix(name);
    mix(bytes);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace tessaro

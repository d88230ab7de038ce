// The texts file as the game reads it at start-up. A file the game cannot use must end in
// engine::DataError; any other exception (or a crash, a sanitizer report) is a finding. A table
// that loads holds both languages of every key, neither empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/data/DataError.h"
#include "engine/data/Json.h"
#include "game/data/Texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    const engine::Json root = engine::ParseJson(input, "texts.json");
    const tessaro::TextTable table = tessaro::ReadTexts(root, "texts.json");
    for (const auto& [key, value] : root.items()) {
      if (key.starts_with('_')) continue;
      for (int language = 0; language < tessaro::TextTable::kLanguages; ++language) {
        if (table.Get(key, language).empty()) abort();
      }
    }
  } catch (const engine::DataError&) {
  }
  return 0;
}

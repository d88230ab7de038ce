// The scene data as the game reads it at start-up. The input is game.json, a NUL byte, then
// levels.json. A file the game cannot use must end in engine::DataError naming it; any other
// exception escaping the loader (or a crash, a hang, a sanitizer report) is a finding.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/data/DataError.h"
#include "game/data/SceneData.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaro-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void Put(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  Put(Folder() / "game.json", input.substr(0, split));
  Put(Folder() / "levels.json",
      split == std::string_view::npos ? std::string_view{} : input.substr(split + 1));
  try {
    tessaro::LoadGameSceneData(Folder());
  } catch (const engine::DataError&) {
  }
  return 0;
}

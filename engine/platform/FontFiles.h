#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The file that holds `family` in the given weight, or empty when there is no font of that
// family (a nearest substitute does not count). On the desktop fontconfig is asked; in the
// browser the fonts are the page's preloaded files (engine/platform/FontFiles.cpp).
struct FontFile {
  std::filesystem::path path;
  int index = 0;  // face within a collection (.ttc)
};
FontFile FindFontFile(const std::string& family, bool bold);

}  // namespace engine

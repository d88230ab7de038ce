#include "engine/platform/FontFiles.h"

#ifdef __EMSCRIPTEN__

#include <array>
#include <string_view>
#include <system_error>

namespace engine {

// The browser build preloads its fonts into /fonts (the CJK one cut down to the characters of
// the game's texts); the families map to those files by name.
FontFile FindFontFile(const std::string& family, bool bold) {
  struct Entry {
    std::string_view family;
    bool bold;
    const char* file;
  };
  constexpr std::array<Entry, 3> kFiles{{
      {"DejaVu Sans", false, "/fonts/DejaVuSans.ttf"},
      {"DejaVu Sans", true, "/fonts/DejaVuSans-Bold.ttf"},
      {"WenQuanYi Micro Hei", false, "/fonts/wqy-microhei.ttf"},
  }};
  for (const Entry& entry : kFiles) {
    std::error_code ec;
    if (entry.family == family && entry.bold == bold && std::filesystem::exists(entry.file, ec))
      return {entry.file, 0};
  }
  return {};
}

}  // namespace engine

#else

#include <fontconfig/fontconfig.h>

namespace engine {

namespace {

bool HasFamily(FcPattern* pattern, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (family == reinterpret_cast<const char*>(name)) return true;
  }
  return false;
}

bool IsBold(FcPattern* pattern) {
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
  return weight >= FC_WEIGHT_BOLD;
}

}  // namespace

FontFile FindFontFile(const std::string& family, bool bold) {
  // Starts fontconfig on first use; without a configuration no font is found.
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  FontFile found;
  if (match && HasFamily(match, family) && IsBold(match) == bold) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      found.path = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
    }
  }
  if (match) FcPatternDestroy(match);
  return found;
}

}  // namespace engine

#endif

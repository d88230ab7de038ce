#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FontFiles.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

// One font file opened for both shaping (HarfBuzz) and rasterising (FreeType).
struct FontFace {
  FT_FaceRec_* ft = nullptr;
  hb_font_t* hb = nullptr;  // scaled in font units: positions are multiplied by size / upem
  int unitsPerEm = 1;
  bool emboldened = false;  // no bold file of its own: outlines are thickened when drawn
};

// Which font families to look for, and the Debian packages that bring them.
struct FontFamilies {
  std::string latin = "DejaVu Sans";
  std::string latinPackage = "fonts-dejavu-core";
  std::string cjk = "WenQuanYi Micro Hei";
  std::string cjkPackage = "fonts-wqy-microhei";
};

// The game's fonts, found through fontconfig: a Latin family for Latin text (regular and
// bold) and a CJK family for every character the Latin one lacks (Chinese labels).
// Construction throws std::runtime_error naming the Debian package to install when a font is
// missing, so the game never draws a label as empty boxes.
class FontLibrary {
 public:
  enum Face : int { kLatin = 0, kLatinBold = 1, kCjk = 2, kCjkBold = 3, kFaceCount = 4 };

  explicit FontLibrary(const FontFamilies& families = {});
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;
  ~FontLibrary();

  // The face that draws `codepoint`: the Latin one when it has the glyph, else the CJK one.
  Face FaceFor(char32_t codepoint, bool bold) const;
  const FontFace& face(Face f) const { return faces_[f]; }
  // Vertical metrics of the Latin face, in ems: every line of a label uses them.
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }  // negative: below the baseline
  float lineHeight() const { return lineHeight_; }

 private:
  void Release();
  FontFace Open(const std::filesystem::path& file, int index, bool emboldened);

  FT_LibraryRec_* library_ = nullptr;
  std::vector<FontFace> faces_;
  float ascender_ = 0.8f;
  float descender_ = -0.2f;
  float lineHeight_ = 1.2f;
};

}  // namespace engine

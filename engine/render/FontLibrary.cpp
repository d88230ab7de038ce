/*
 * Opens four faces, regular and bold for Latin and for CJK, each as a FreeType face with a
 * HarfBuzz font on top, and picks one per character. The constructor either fills all four and
 * then takes the line metrics from the regular Latin face, or frees what it had opened and throws.
 */
#include "engine/render/FontLibrary.h"

#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

namespace engine {

FontLibrary::FontLibrary(const FontFamilies& families) {
  if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType cannot start");
  faces_.resize(kFaceCount);
  try {
    const FontFile latin = FindFontFile(families.latin, false);
    if (latin.path.empty()) {
      throw std::runtime_error("no Latin font found: install the Debian package " +
                               families.latinPackage);
    }
    const FontFile cjk = FindFontFile(families.cjk, false);
    if (cjk.path.empty()) {
      throw std::runtime_error("no CJK font found: install the Debian package " +
                               families.cjkPackage);
    }
    const FontFile latinBold = FindFontFile(families.latin, true);
    faces_[kLatin] = Open(latin.path, latin.index, false);
    faces_[kLatinBold] = latinBold.path.empty() ? Open(latin.path, latin.index, true)
                                                : Open(latinBold.path, latinBold.index, false);
    faces_[kCjk] = Open(cjk.path, cjk.index, false);
    faces_[kCjkBold] = Open(cjk.path, cjk.index, true);
  } catch (...) {
    // A constructor that throws never gets its destructor run, so the faces opened so far must be
    // freed here.
    Release();
    throw;
  }
  const FT_FaceRec_* latin = faces_[kLatin].ft;
  const float em = static_cast<float>(latin->units_per_EM);
  ascender_ = static_cast<float>(latin->ascender) / em;
  descender_ = static_cast<float>(latin->descender) / em;
  lineHeight_ = static_cast<float>(latin->height) / em;
}

FontLibrary::~FontLibrary() {
  Release();
}

void FontLibrary::Release() {
  for (FontFace& f : faces_) {
    if (f.hb) hb_font_destroy(f.hb);
    if (f.ft) FT_Done_Face(f.ft);
    f = {};
  }
  faces_.clear();
  // The library goes last: FT_Done_FreeType also discards its remaining faces, which would leave
  // the loop above with dangling pointers.
  if (library_) FT_Done_FreeType(library_);
  library_ = nullptr;
}

FontFace FontLibrary::Open(const std::filesystem::path& file, int index, bool emboldened) {
  FontFace f;
  if (FT_New_Face(library_, file.c_str(), index, &f.ft) != 0) {
    throw std::runtime_error("cannot open the font " + file.string());
  }
  f.unitsPerEm = f.ft->units_per_EM > 0 ? f.ft->units_per_EM : 1;
  // HarfBuzz takes its own reference on the FreeType face, and the font one on `face`, so the
  // local reference can be dropped at once.
  hb_face_t* face = hb_ft_face_create_referenced(f.ft);
  f.hb = hb_font_create(face);
  hb_face_destroy(face);
  hb_font_set_scale(f.hb, f.unitsPerEm, f.unitsPerEm);
  f.emboldened = emboldened;
  return f;
}

FontLibrary::Face FontLibrary::FaceFor(char32_t codepoint, bool bold) const {
  // Control characters such as a newline count as Latin. The regular face decides for bold too, so
  // both weights of a character come from the same family.
  const bool latin = codepoint < 0x20 || FT_Get_Char_Index(faces_[kLatin].ft, codepoint) != 0;
  if (latin) return bold ? kLatinBold : kLatin;
  return bold ? kCjkBold : kCjk;
}

}  // namespace engine

/*
 * Rasterises glyphs into a square image of one byte per pixel and copies what changed to a GL
 * texture. Find looks a glyph up by its key; on a miss it renders it with FreeType, has Place
 * reserve a spot and writes the pixels there. A frame calls BeginFrame, then Find for its glyphs,
 * then Upload before drawing. Growing the image rescales the stored texture coordinates, so any
 * copied out earlier in the frame no longer fit.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace engine {

namespace {

// Places for glyphs: a power of two, kept at most three quarters full. More glyphs than that
// fill the atlas as a full texture does (it starts afresh on the next frame).
constexpr size_t kGlyphSlots = 4096;
// 3072 of 4096. The slots left free also guarantee that the probing in SlotFor ends.
constexpr size_t kMostGlyphs = kGlyphSlots / 4 * 3;

}  // namespace

GlyphAtlas::GlyphAtlas(const FontLibrary& fonts, int initialSize, int maximumSize)
    : fonts_(&fonts),
      size_(initialSize),
      maximumSize_(std::max(initialSize, maximumSize)),
      glyphs_(kGlyphSlots) {
  pixels_.reserve(static_cast<size_t>(maximumSize_) * maximumSize_);
  pixels_.assign(static_cast<size_t>(initialSize) * initialSize, 0);
}

GlyphAtlas::Slot& GlyphAtlas::SlotFor(uint64_t key) {
  // Multiplying carries bits only upward, so the pixel size, which starts at bit 32, would never
  // reach the twelve low bits the mask keeps; the shift brings it down to bit 3 first. The result
  // is the key's own slot or the free one where it belongs.
  size_t i = static_cast<size_t>((key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull) & (kGlyphSlots - 1);
  while (glyphs_[i].used && glyphs_[i].key != key) i = (i + 1) & (kGlyphSlots - 1);
  return glyphs_[i];
}

void GlyphAtlas::BeginFrame() {
  if (full_) Reset();
}

void GlyphAtlas::Reset() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  for (Slot& slot : glyphs_) slot.used = false;
  glyphCount_ = 0;
  cursor_ = {1, 1};
  rowHeight_ = 0;
  full_ = false;
  // All rows count as changed, so the next Upload clears the old glyphs from the texture too. The
  // size stays as grown.
  dirtyFrom_ = 0;
  dirtyTo_ = size_;
}

// Fills rows from left to right and leaves a blank pixel around each glyph, so linear filtering
// does not pick up a neighbour. Answers false when the glyph cannot fit even at the largest size.
bool GlyphAtlas::Place(int w, int h, glm::ivec2& at) {
  if (w + 2 > maximumSize_ || h + 2 > maximumSize_) return false;
  const bool wider = w + 2 > size_;  // only a larger atlas holds it, on the row it is on
  // At size 256 with the cursor at x = 250, a glyph 10 wide would need 261, so it starts a new row
  // below the tallest glyph of this one.
  if (!wider && cursor_.x + w + 1 > size_) {
    cursor_ = {1, cursor_.y + rowHeight_ + 1};
    rowHeight_ = 0;
  }
  if (wider || cursor_.x + w + 1 > size_ || cursor_.y + h + 1 > size_) {
    if (size_ >= maximumSize_) return false;
    // Grow: the old rows keep their pixel places, so only their texture coordinates change.
    // The rows move to their wider places in the room already taken, the last one first.
    const int old = size_;
    size_ = std::min(size_ * 2, maximumSize_);
    pixels_.resize(static_cast<size_t>(size_) * size_, 0);
    // With 256 growing to 512, row 1 moves from byte 256 to 512, where old row 2 began; going
    // upward from the last row means row 2 has already left.
    for (int y = old - 1; y >= 0; --y) {
      uint8_t* row = pixels_.data() + static_cast<size_t>(y) * size_;
      std::memmove(row, pixels_.data() + static_cast<size_t>(y) * old, static_cast<size_t>(old));
      std::fill(row + old, row + size_, 0);
    }
    std::fill(pixels_.begin() + static_cast<ptrdiff_t>(old) * size_, pixels_.end(), 0);
    const float shrink = static_cast<float>(old) / static_cast<float>(size_);
    for (Slot& slot : glyphs_) {
      if (!slot.used) continue;
      // Growing from 256 to 512, pixel 128 goes from 0.5 to 0.25.
      slot.glyph.uvMin *= shrink;
      slot.glyph.uvMax *= shrink;
    }
    resized_ = true;
    return Place(w, h, at);
  }
  at = cursor_;
  cursor_.x += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

const AtlasGlyph* GlyphAtlas::Find(FontLibrary::Face face, uint32_t glyph, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  const uint64_t key =
      (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(pixelSize) << 32) | glyph;
  Slot& slot = SlotFor(key);
  if (slot.used) return &slot.glyph;
  // Checked after the lookup, so a full atlas still serves the glyphs it holds and refuses only
  // new ones.
  if (full_) return nullptr;
  if (glyphCount_ >= kMostGlyphs) {
    full_ = true;
    return nullptr;
  }
  // Kept, blank or not, so the glyph is never rasterised twice.
  auto keep = [&](const AtlasGlyph& g) {
    // The reference from SlotFor is still good: nothing was inserted since, and the slot table is
    // never resized.
    slot = {key, true, g};
    ++glyphCount_;
    return &slot.glyph;
  };

  const FontFace& font = fonts_->face(face);
  FT_Face ft = font.ft;
  FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize));
  if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
    return keep(AtlasGlyph{});
  }
  if (font.emboldened && ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The strength is in 64ths of a pixel, a 24th of the em: size 48 gives 128, two pixels.
    FT_Outline_Embolden(&ft->glyph->outline, pixelSize * 64 / 24);
  }
  if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return keep(AtlasGlyph{});
  }
  const FT_Bitmap& bitmap = ft->glyph->bitmap;
  AtlasGlyph g;
  g.bearing = {static_cast<float>(ft->glyph->bitmap_left),
               static_cast<float>(ft->glyph->bitmap_top)};
  const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
  if (w == 0 || h == 0) return keep(g);
  glm::ivec2 at;
  if (!Place(w, h, at)) {
    full_ = true;
    return nullptr;
  }
  for (int y = 0; y < h; ++y) {
    std::memcpy(pixels_.data() + static_cast<size_t>(at.y + y) * size_ + at.x,
                bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, static_cast<size_t>(w));
  }
  if (dirtyFrom_ >= dirtyTo_) {
    dirtyFrom_ = at.y;
    dirtyTo_ = at.y + h;
  } else {
    dirtyFrom_ = std::min(dirtyFrom_, at.y);
    dirtyTo_ = std::max(dirtyTo_, at.y + h);
  }
  // Read only after Place, which may have grown the atlas.
  const float s = static_cast<float>(size_);
  g.size = {static_cast<float>(w), static_cast<float>(h)};
  g.uvMin = glm::vec2(at) / s;
  g.uvMax = glm::vec2(at + glm::ivec2(w, h)) / s;
  return keep(g);
}

void GlyphAtlas::Upload() {
  if (!texture_.get()) texture_ = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, texture_.get());
  // Rows are packed without padding, while GL by default expects each to start on a multiple of
  // four bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Also taken on the first upload, as `resized_` starts true. It sends every row, so the dirty
  // range needs no upload of its own.
  if (resized_) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels_.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    resized_ = false;
  } else if (dirtyFrom_ < dirtyTo_) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyFrom_, size_, dirtyTo_ - dirtyFrom_, GL_RED,
                    GL_UNSIGNED_BYTE, pixels_.data() + static_cast<size_t>(dirtyFrom_) * size_);
  }
  dirtyFrom_ = dirtyTo_ = 0;
}

}  // namespace engine

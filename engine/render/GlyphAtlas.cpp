#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace engine {

GlyphAtlas::GlyphAtlas(const FontLibrary& fonts, int initialSize, int maximumSize)
    : fonts_(&fonts),
      size_(initialSize),
      maximumSize_(std::max(initialSize, maximumSize)),
      pixels_(static_cast<size_t>(initialSize) * initialSize, 0) {}

void GlyphAtlas::BeginFrame() {
  if (full_) Reset();
}

void GlyphAtlas::Reset() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  glyphs_.clear();
  cursor_ = {1, 1};
  rowHeight_ = 0;
  full_ = false;
  dirtyFrom_ = 0;
  dirtyTo_ = size_;
}

bool GlyphAtlas::Place(int w, int h, glm::ivec2& at) {
  if (w + 2 > maximumSize_ || h + 2 > maximumSize_) return false;
  const bool wider = w + 2 > size_;  // only a larger atlas holds it, on the row it is on
  if (!wider && cursor_.x + w + 1 > size_) {
    cursor_ = {1, cursor_.y + rowHeight_ + 1};
    rowHeight_ = 0;
  }
  if (wider || cursor_.x + w + 1 > size_ || cursor_.y + h + 1 > size_) {
    if (size_ >= maximumSize_) return false;
    // Grow: the old rows keep their pixel places, so only their texture coordinates change.
    const int old = size_;
    size_ = std::min(size_ * 2, maximumSize_);
    std::vector<uint8_t> grown(static_cast<size_t>(size_) * size_, 0);
    for (int y = 0; y < old; ++y) {
      std::memcpy(grown.data() + static_cast<size_t>(y) * size_,
                  pixels_.data() + static_cast<size_t>(y) * old, static_cast<size_t>(old));
    }
    pixels_ = std::move(grown);
    const float shrink = static_cast<float>(old) / static_cast<float>(size_);
    for (auto& [key, g] : glyphs_) {
      g.uvMin *= shrink;
      g.uvMax *= shrink;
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
  const Key key{(static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(pixelSize) << 32) |
                glyph};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (full_) return nullptr;

  const FontFace& font = fonts_->face(face);
  FT_Face ft = font.ft;
  FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize));
  if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
    return &(glyphs_[key] = AtlasGlyph{});
  }
  if (font.emboldened && ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Embolden(&ft->glyph->outline, pixelSize * 64 / 24);
  }
  if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return &(glyphs_[key] = AtlasGlyph{});
  }
  const FT_Bitmap& bitmap = ft->glyph->bitmap;
  AtlasGlyph g;
  g.bearing = {static_cast<float>(ft->glyph->bitmap_left),
               static_cast<float>(ft->glyph->bitmap_top)};
  const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
  if (w == 0 || h == 0) return &(glyphs_[key] = g);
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
  const float s = static_cast<float>(size_);
  g.size = {static_cast<float>(w), static_cast<float>(h)};
  g.uvMin = glm::vec2(at) / s;
  g.uvMax = glm::vec2(at + glm::ivec2(w, h)) / s;
  return &(glyphs_[key] = g);
}

void GlyphAtlas::Upload() {
  if (!texture_.get()) texture_ = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, texture_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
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

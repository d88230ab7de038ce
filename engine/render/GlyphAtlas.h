#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/FontLibrary.h"
#include "engine/render/GlHandle.h"

namespace engine {

// A rasterised glyph's place in the atlas and how it sits on the pen position.
struct AtlasGlyph {
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
  glm::vec2 bearing{0.0f};  // pixels from the pen to the bitmap's left and top edges
  glm::vec2 size{0.0f};     // pixels; zero for blank glyphs (spaces)
};

// Glyphs rasterised on demand, at the pixel size they are shown at, packed in rows into one
// single-channel texture shared by every label of the frame. It starts small and doubles as
// glyphs arrive: a screen of play shows a few dozen glyphs, which a 256-pixel square holds, and
// both the pixel copy here and the driver's texture cost their full size from the start. The
// room for the largest pixel copy and for the glyphs' places is taken once, at the start
// (untouched pages cost no memory), so a frame that meets new glyphs allocates nothing.
class GlyphAtlas {
 public:
  explicit GlyphAtlas(const FontLibrary& fonts, int initialSize = 256, int maximumSize = 2048);

  // Starts a frame: an atlas that filled up during the last frame is emptied, so it only
  // ever holds what recent frames showed.
  void BeginFrame();
  // The glyph at `pixelSize`, rasterised now if needed; none when the atlas is full for
  // this frame (the label then misses that glyph for one frame, never crashes).
  const AtlasGlyph* Find(FontLibrary::Face face, uint32_t glyph, int pixelSize);
  // Sends new glyphs to the GPU; needs the GL context.
  void Upload();
  GLuint texture() const { return texture_.get(); }
  int size() const { return size_; }

 private:
  // A glyph's place, found by open addressing on its packed key (face, size, glyph).
  struct Slot {
    uint64_t key = 0;
    bool used = false;
    AtlasGlyph glyph;
  };
  bool Place(int w, int h, glm::ivec2& at);
  void Reset();
  Slot& SlotFor(uint64_t key);

  const FontLibrary* fonts_;
  int size_;
  int maximumSize_;
  std::vector<uint8_t> pixels_;
  std::vector<Slot> glyphs_;
  size_t glyphCount_ = 0;
  glm::ivec2 cursor_{1, 1};
  int rowHeight_ = 0;
  bool full_ = false;
  int dirtyFrom_ = 0;  // rows [dirtyFrom_, dirtyTo_) changed since the last upload
  int dirtyTo_ = 0;
  bool resized_ = true;
  GlTexture texture_;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/FontLibrary.h"
#include "engine/ui/Text.h"

struct hb_buffer_t;

namespace engine {

struct LaidGlyph {
  FontLibrary::Face face;
  uint32_t glyph;
  glm::vec2 pen;  // baseline position, relative to the rectangle's lower-left corner
};

struct TextBlock {
  std::vector<LaidGlyph> glyphs;
  int lines = 0;
  // The widest line and the height of all lines, in the rectangle's units: a label whose
  // extent exceeds its box spills out of it.
  glm::vec2 extent{0.0f};
};

struct TextRequest {
  std::string_view text;   // UTF-8; '\n' starts a new line
  float fontSize = 48.0f;  // the em size, in the rectangle's units
  bool bold = false;
  TextAlign anchor = TextAlign::MiddleCenter;  // where the lines sit in the box
  glm::vec2 box{0.0f};  // rectangle size; lines wider than box.x wrap (when box.x > 0)
};

// Shapes labels with HarfBuzz, each character in the first font that has it, wraps lines at
// spaces and between Chinese characters, and places them in their rectangle. Results are
// kept, since most labels show the same text frame after frame: a fixed number of them, the
// least recently used making room for a new one, each keeping the room its text and glyphs
// took, so a label that changes (a score, a countdown) is laid out without new allocations.
class TextLayout {
 public:
  explicit TextLayout(const FontLibrary& fonts);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // The block stays valid until it is the least recently asked for of the kept ones and a
  // new label takes its place.
  const TextBlock& Layout(const TextRequest& request);

 private:
  struct Shaped {
    FontLibrary::Face face;
    uint32_t glyph;
    size_t codepoint;  // index of the first character of its cluster
    float advance;     // in ems
    glm::vec2 offset;  // in ems
  };
  struct Line {
    size_t first = 0;  // in lineGlyphs_
    size_t count = 0;
    float width = 0.0f;  // ems, without trailing spaces
  };
  struct Entry {
    uint64_t hash = 0;
    uint64_t used = 0;  // when it was last asked for; 0: never filled
    std::string key;
    TextBlock block;
  };
  // Shapes text_[begin, end), appending to `out`.
  void ShapeLine(size_t begin, size_t end, bool bold, std::vector<Shaped>& out) const;
  void Fill(const TextRequest& r, TextBlock& block);

  const FontLibrary* fonts_;
  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
  std::string key_;
  // Working room, kept from call to call.
  std::u32string text_;
  std::vector<Shaped> shaped_;
  std::vector<Shaped> lineGlyphs_;
  std::vector<Line> lines_;
  hb_buffer_t* buffer_;
};

// Decodes UTF-8; every malformed byte becomes U+FFFD, so bad text shows, never breaks.
std::u32string DecodeUtf8(std::string_view text);
// The same into `out`, which keeps its room.
void DecodeUtf8(std::string_view text, std::u32string& out);

}  // namespace engine

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/FontLibrary.h"
#include "engine/ui/Text.h"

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
// kept, since most labels show the same text frame after frame.
class TextLayout {
 public:
  explicit TextLayout(const FontLibrary& fonts) : fonts_(&fonts) {}

  const TextBlock& Layout(const TextRequest& request);

 private:
  struct Shaped {
    FontLibrary::Face face;
    uint32_t glyph;
    size_t codepoint;  // index of the first character of its cluster
    float advance;     // in ems
    glm::vec2 offset;  // in ems
  };
  void ShapeLine(const std::u32string& line, bool bold, std::vector<Shaped>& out) const;

  const FontLibrary* fonts_;
  std::unordered_map<std::string, TextBlock> cache_;
  std::string key_;
};

// Decodes UTF-8; every malformed byte becomes U+FFFD, so bad text shows, never breaks.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine

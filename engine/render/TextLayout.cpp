#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cstring>

#include <hb.h>

namespace engine {

namespace {

constexpr size_t kCachedBlocks = 512;

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

// Chinese and Japanese text has no spaces: a line may break between any two of its characters.
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  constexpr char32_t kReplacement = 0xFFFD;
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};  // shorter forms are forbidden
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = lead;
    if (lead >= 0x80) {
      if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F;
      } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F;
      } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07;
      } else {
        extra = -1;
      }
    }
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    ok = ok && c >= kSmallest[extra > 0 ? extra : 0] && c <= 0x10FFFF &&
         !(c >= 0xD800 && c <= 0xDFFF);
    if (!ok) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

void TextLayout::ShapeLine(const std::u32string& line, bool bold, std::vector<Shaped>& out) const {
  size_t runStart = 0;
  while (runStart < line.size()) {
    const FontLibrary::Face face = fonts_->FaceFor(line[runStart], bold);
    size_t runEnd = runStart + 1;
    // Spaces stay in the run they are in, so a Chinese phrase keeps its own spacing.
    while (runEnd < line.size() &&
           (fonts_->FaceFor(line[runEnd], bold) == face || IsSpace(line[runEnd]))) {
      ++runEnd;
    }
    const FontFace& font = fonts_->face(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(line.data()),
                        static_cast<int>(line.size()), static_cast<unsigned>(runStart),
                        static_cast<int>(runEnd - runStart));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font.hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const float em = static_cast<float>(font.unitsPerEm);
    for (unsigned i = 0; i < count; ++i) {
      out.push_back({face, info[i].codepoint, info[i].cluster,
                     static_cast<float>(pos[i].x_advance) / em,
                     glm::vec2(pos[i].x_offset, pos[i].y_offset) / em});
    }
    hb_buffer_destroy(buffer);
    runStart = runEnd;
  }
}

const TextBlock& TextLayout::Layout(const TextRequest& r) {
  // The key is built in a buffer kept from call to call: a label seen before costs no
  // allocation.
  std::string& key = key_;
  key.assign(r.text);
  key.push_back('\0');
  const float numbers[] = {r.fontSize, r.box.x, r.box.y};
  key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  key.push_back(static_cast<char>(r.anchor));
  key.push_back(r.bold ? 'b' : 'r');
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (cache_.size() >= kCachedBlocks) cache_.clear();

  struct Line {
    std::vector<Shaped> glyphs;
    float width = 0.0f;  // ems, without trailing spaces
  };
  std::vector<Line> lines;
  const float wrapWidth = r.box.x > 0.0f && r.fontSize > 0.0f ? r.box.x / r.fontSize : 0.0f;
  const std::u32string text = DecodeUtf8(r.text);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(U'\n', start);
    if (end == std::u32string::npos) end = text.size();
    const std::u32string paragraph = text.substr(start, end - start);
    std::vector<Shaped> shaped;
    ShapeLine(paragraph, r.bold, shaped);
    // Greedy wrapping: take glyphs until the line is too wide, then break at the last place
    // a break is allowed (after a space, or next to a Chinese character).
    size_t first = 0;
    while (first < shaped.size() || first == 0) {
      float x = 0.0f;
      size_t lastBreak = 0;
      size_t i = first;
      for (; i < shaped.size(); ++i) {
        const char32_t c = paragraph[shaped[i].codepoint];
        if (i > first) {
          const char32_t prev = paragraph[shaped[i - 1].codepoint];
          if (IsSpace(prev) || BreaksAnywhere(c) || BreaksAnywhere(prev)) lastBreak = i;
        }
        if (wrapWidth > 0.0f && i > first && !IsSpace(c) && x + shaped[i].advance > wrapWidth &&
            lastBreak > first) {
          i = lastBreak;
          break;
        }
        x += shaped[i].advance;
      }
      Line line;
      line.glyphs.assign(shaped.begin() + static_cast<ptrdiff_t>(first),
                         shaped.begin() + static_cast<ptrdiff_t>(i));
      size_t kept = line.glyphs.size();
      while (kept > 0 && IsSpace(paragraph[line.glyphs[kept - 1].codepoint])) --kept;
      for (size_t k = 0; k < kept; ++k) line.width += line.glyphs[k].advance;
      lines.push_back(std::move(line));
      if (i >= shaped.size()) break;
      first = i;
      while (first < shaped.size() && IsSpace(paragraph[shaped[first].codepoint])) ++first;
      if (first >= shaped.size()) break;
    }
    start = end + 1;
  }

  const float size = r.fontSize;
  const float ascender = fonts_->ascender() * size;
  const float descender = fonts_->descender() * size;
  const float lineHeight = fonts_->lineHeight() * size;
  const float blockHeight =
      static_cast<float>(lines.size() - 1) * lineHeight + ascender - descender;
  const int column = static_cast<int>(r.anchor) % 3;
  const int row = static_cast<int>(r.anchor) / 3;
  float baseline = 0.0f;
  if (row == 0) baseline = r.box.y - ascender;
  if (row == 1) baseline = r.box.y * 0.5f + blockHeight * 0.5f - ascender;
  if (row == 2) baseline = -descender + static_cast<float>(lines.size() - 1) * lineHeight;

  TextBlock block;
  block.lines = static_cast<int>(lines.size());
  block.extent.y = blockHeight;
  for (const Line& line : lines) {
    const float width = line.width * size;
    block.extent.x = std::max(block.extent.x, width);
    float x = 0.0f;
    if (column == 1) x = (r.box.x - width) * 0.5f;
    if (column == 2) x = r.box.x - width;
    for (const Shaped& g : line.glyphs) {
      block.glyphs.push_back({g.face, g.glyph, glm::vec2(x, baseline) + g.offset * size});
      x += g.advance * size;
    }
    baseline -= lineHeight;
  }
  return cache_[key] = std::move(block);
}

}  // namespace engine

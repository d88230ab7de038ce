/*
 * Turns a label's text into positioned glyphs and keeps the results for later calls. Layout looks
 * the request up by a byte key and, on a miss, hands the least recently used entry to Fill. Fill
 * decodes the text, has ShapeLine shape each paragraph, wraps it into lines measured in ems, and
 * only then scales by the font size and aligns within the box. The working buffers and the
 * HarfBuzz buffer are members reused by each call, so one instance must not be used from two
 * threads at once.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cstring>

#include <hb.h>

namespace engine {

namespace {

// Layout may scan all the entries on a call, so a larger number costs time as well as memory.
constexpr size_t kCachedBlocks = 128;
// Room each cached block keeps from the start: the game's longest text (79 characters) fits.
constexpr size_t kKeptKeyBytes = 128;
constexpr size_t kKeptGlyphs = 96;
// Working room for laying one label out: a long paragraph of several lines.
constexpr size_t kWorkingGlyphs = 512;
constexpr size_t kWorkingLines = 32;

uint64_t HashKey(std::string_view key) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// The no-break space U+00A0 is not listed, so it does not open a place to wrap.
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
  std::u32string out;
  DecodeUtf8(text, out);
  return out;
}

void DecodeUtf8(std::string_view text, std::u32string& out) {
  constexpr char32_t kReplacement = 0xFFFD;
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};  // shorter forms are forbidden
  out.clear();
  // Each step uses at least one byte per character, so this is enough room for the whole text.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = lead;
    // The lead byte tells how many bytes follow and gives the top bits. E4 B8 AD starts with 4,
    // becomes 0x138, then 0x4E2D.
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
    // Refuses overlong forms, values past the Unicode range and surrogates. C0 80 decodes to 0,
    // below the 0x80 that two bytes must reach, so it is rejected.
    ok = ok && c >= kSmallest[extra > 0 ? extra : 0] && c <= 0x10FFFF &&
         !(c >= 0xD800 && c <= 0xDFFF);
    if (!ok) {
      out.push_back(kReplacement);
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // read.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
}

// The entries are never resized after this, so the block references handed out by Layout do not
// move. The font library is borrowed and has to outlive this object.
TextLayout::TextLayout(const FontLibrary& fonts)
    : fonts_(&fonts), entries_(kCachedBlocks), buffer_(hb_buffer_create()) {
  for (Entry& e : entries_) {
    e.key.reserve(kKeptKeyBytes);
    e.block.glyphs.reserve(kKeptGlyphs);
  }
  key_.reserve(kKeptKeyBytes);
  text_.reserve(kWorkingGlyphs);
  shaped_.reserve(kWorkingGlyphs);
  lineGlyphs_.reserve(kWorkingGlyphs);
  lines_.reserve(kWorkingLines);
}

TextLayout::~TextLayout() {
  hb_buffer_destroy(buffer_);
}

// Splits the range into runs that share a face and shapes each run with that face's font. Results
// are stored in ems, so wrapping does not depend on the font size: an advance of 1024 in a font of
// 2048 units per em is 0.5.
void TextLayout::ShapeLine(size_t begin, size_t end, bool bold, std::vector<Shaped>& out) const {
  // Clusters count from the paragraph's start, as the wrapping reads them.
  const std::u32string& line = text_;
  size_t runStart = begin;
  while (runStart < end) {
    const FontLibrary::Face face = fonts_->FaceFor(line[runStart], bold);
    size_t runEnd = runStart + 1;
    // Spaces stay in the run they are in, so a Chinese phrase keeps its own spacing.
    while (runEnd < end && (fonts_->FaceFor(line[runEnd], bold) == face || IsSpace(line[runEnd]))) {
      ++runEnd;
    }
    const FontFace& font = fonts_->face(face);
    hb_buffer_t* buffer = buffer_;
    hb_buffer_clear_contents(buffer);
    // HarfBuzz gets the whole paragraph with the run marked inside it, so it can see the
    // characters on either side of the run.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(line.data() + begin),
                        static_cast<int>(end - begin), static_cast<unsigned>(runStart - begin),
                        static_cast<int>(runEnd - runStart));
    // Fills in the script and direction that hb_shape needs, guessed from the run's own
    // characters.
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
    runStart = runEnd;
  }
}

const TextBlock& TextLayout::Layout(const TextRequest& r) {
  // The key is built in a buffer kept from call to call: a label seen before costs no
  // allocation.
  std::string& key = key_;
  key.assign(r.text);
  // What follows the text has a fixed length, so two different requests cannot build the same key,
  // even if a text contains a zero byte.
  key.push_back('\0');
  const float numbers[] = {r.fontSize, r.box.x, r.box.y};
  key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  key.push_back(static_cast<char>(r.anchor));
  key.push_back(r.bold ? 'b' : 'r');
  const uint64_t hash = HashKey(key);
  // Raised before use, so a filled entry never has 0 as its time, and unfilled ones are taken
  // first.
  ++clock_;
  Entry* oldest = &entries_.front();
  for (Entry& e : entries_) {
    // The hash spares most string comparisons; the full key still decides, so a collision cannot
    // return another label's block.
    if (e.used && e.hash == hash && e.key == key) {
      e.used = clock_;
      return e.block;
    }
    if (e.used < oldest->used) oldest = &e;
  }
  oldest->hash = hash;
  oldest->used = clock_;
  oldest->key.assign(key);
  Fill(r, oldest->block);
  return oldest->block;
}

void TextLayout::Fill(const TextRequest& r, TextBlock& block) {
  lines_.clear();
  lineGlyphs_.clear();
  // The box width in ems: 480 at size 48 gives 10. Zero turns wrapping off.
  const float wrapWidth = r.box.x > 0.0f && r.fontSize > 0.0f ? r.box.x / r.fontSize : 0.0f;
  DecodeUtf8(r.text, text_);
  const std::u32string& text = text_;
  size_t start = 0;
  // The `<=` gives an empty text one empty line and "a\n" two lines. Thus lines_ is never empty,
  // and size() - 1 below cannot wrap around.
  while (start <= text.size()) {
    size_t end = text.find(U'\n', start);
    if (end == std::u32string::npos) end = text.size();
    const char32_t* paragraph = text.data() + start;
    std::vector<Shaped>& shaped = shaped_;
    shaped.clear();
    ShapeLine(start, end, r.bold, shaped);
    // Greedy wrapping: take glyphs until the line is too wide, then break at the last place
    // a break is allowed (after a space, or next to a Chinese character).
    size_t first = 0;
    // `first == 0` lets an empty paragraph through once, to add its empty line.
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
        // With room for 4 ems and glyphs 1 em wide, "ab cd" overflows at d, so i returns to index
        // 3 and the lines are "ab " and "cd". Spaces never trigger a wrap, and a word with no
        // break place before it runs past the edge.
        if (wrapWidth > 0.0f && i > first && !IsSpace(c) && x + shaped[i].advance > wrapWidth &&
            lastBreak > first) {
          i = lastBreak;
          break;
        }
        x += shaped[i].advance;
      }
      Line line;
      line.first = lineGlyphs_.size();
      lineGlyphs_.insert(lineGlyphs_.end(), shaped.begin() + static_cast<ptrdiff_t>(first),
                         shaped.begin() + static_cast<ptrdiff_t>(i));
      line.count = i - first;
      // Trailing spaces stay in the line's glyphs but not in its width, so they do not push
      // centred or right-aligned text to the left.
      size_t kept = line.count;
      while (kept > 0 && IsSpace(paragraph[lineGlyphs_[line.first + kept - 1].codepoint])) --kept;
      for (size_t k = 0; k < kept; ++k) line.width += lineGlyphs_[line.first + k].advance;
      lines_.push_back(line);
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
      static_cast<float>(lines_.size() - 1) * lineHeight + ascender - descender;
  // The anchor is read as row times 3 plus column: 4 gives row 1 and column 1, centred both ways.
  const int column = static_cast<int>(r.anchor) % 3;
  const int row = static_cast<int>(r.anchor) / 3;
  float baseline = 0.0f;
  if (row == 0) baseline = r.box.y - ascender;
  // For a box 100 high and one line with ascender 40 and descender -10, the block is 50 high and
  // the baseline is 50 + 25 - 40 = 35, so the text spans 25 to 75.
  if (row == 1) baseline = r.box.y * 0.5f + blockHeight * 0.5f - ascender;
  if (row == 2) baseline = -descender + static_cast<float>(lines_.size() - 1) * lineHeight;

  block.glyphs.clear();
  block.lines = static_cast<int>(lines_.size());
  block.extent = glm::vec2(0.0f, blockHeight);
  for (const Line& line : lines_) {
    const float width = line.width * size;
    block.extent.x = std::max(block.extent.x, width);
    float x = 0.0f;
    if (column == 1) x = (r.box.x - width) * 0.5f;
    if (column == 2) x = r.box.x - width;
    for (size_t k = line.first; k < line.first + line.count; ++k) {
      const Shaped& g = lineGlyphs_[k];
      // The offset moves this glyph only; the pen advances without it.
      block.glyphs.push_back({g.face, g.glyph, glm::vec2(x, baseline) + g.offset * size});
      x += g.advance * size;
    }
    // y grows upwards, so the next line lies lower.
    baseline -= lineHeight;
  }
}

}  // namespace engine

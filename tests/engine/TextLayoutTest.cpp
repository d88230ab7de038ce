/*
 * Checks the way from a string to drawable glyphs: bytes are decoded, characters get a face and a
 * glyph index, the layout gives each glyph a pen position inside its box, and the atlas packs
 * glyph images into one texture. Laid-out blocks and atlas entries are both kept between calls in
 * limited room, so several tests fill that room and check what survives. The fonts come from the
 * machine the tests run on, and a missing one is an error.
 */
#include "engine/render/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/render/GlyphAtlas.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The font library is loaded once for the suite, before the first fixture is constructed, because
// layout_ binds to it on construction. The layout is new for each test, so no test starts with
// blocks another one left behind.
class TextLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fonts_ = std::make_unique<FontLibrary>(); }
  static void TearDownTestSuite() { fonts_.reset(); }

  static std::unique_ptr<FontLibrary> fonts_;
  TextLayout layout_{*fonts_};
};
std::unique_ptr<FontLibrary> TextLayoutTest::fonts_;

// The lowest pen position, with y growing upward; a block without glyphs gives 1e9.
float Lowest(const TextBlock& b) {
  float y = 1e9f;
  for (const LaidGlyph& g : b.glyphs) y = std::min(y, g.pen.y);
  return y;
}

TEST_F(TextLayoutTest, ChineseCharactersComeFromTheChineseFont) {
  const TextBlock& block = layout_.Layout({.text = "Level 等级", .box = {1000, 100}});
  // Five letters, the space and two Chinese characters: the space takes a glyph too.
  ASSERT_EQ(block.glyphs.size(), 8u);
  for (size_t i = 0; i < 6; ++i) EXPECT_NE(block.glyphs[i].face, FontLibrary::kCjk);
  EXPECT_EQ(block.glyphs[6].face, FontLibrary::kCjk);
  EXPECT_EQ(block.glyphs[7].face, FontLibrary::kCjk);
  // Index 0 is the glyph a font shows for a character it lacks.
  for (const LaidGlyph& g : block.glyphs) EXPECT_NE(g.glyph, 0u) << "a glyph fell back to a box";
}

// Only so many blocks are kept: a label pushed out by many others, and one that changes while
// it shows (a score counting up), must be laid out again exactly as the first time, with
// nothing left over from the text its place held before.
TEST_F(TextLayoutTest, ALabelLaidOutAgainAfterOthersTookItsPlaceIsTheSame) {
  const TextRequest wrapped{.text = "Coins is not enough.", .fontSize = 40, .box = {200, 300}};
  // Copied, not held by reference: the place of this block is about to be taken by others.
  const TextBlock first = layout_.Layout(wrapped);
  // The texts are all different, so none is found already laid out. Odd numbers stay on one line
  // with Chinese characters; even ones have a line break, so a reused block changes both its line
  // count and its fonts each time.
  for (int i = 0; i < 300; ++i) {
    const std::string score = std::to_string(i) + (i % 2 ? " 等级" : "\nnext line");
    const TextBlock& block = layout_.Layout({.text = score, .box = {1000, 100}});
    EXPECT_EQ(block.lines, i % 2 ? 1 : 2) << score;
  }
  const TextBlock& again = layout_.Layout(wrapped);
  EXPECT_EQ(again.lines, first.lines);
  EXPECT_EQ(again.extent, first.extent);
  ASSERT_EQ(again.glyphs.size(), first.glyphs.size());
  for (size_t i = 0; i < first.glyphs.size(); ++i) {
    EXPECT_EQ(again.glyphs[i].glyph, first.glyphs[i].glyph);
    EXPECT_EQ(again.glyphs[i].pen, first.glyphs[i].pen);
  }
}

TEST_F(TextLayoutTest, LongLinesWrapInsideTheirBox) {
  const TextRequest request{.text = "Coins is not enough.", .fontSize = 40, .box = {200, 300}};
  const TextBlock& block = layout_.Layout(request);
  EXPECT_GE(block.lines, 2);
  for (const LaidGlyph& g : block.glyphs) {
    // The pen may start slightly left of the box, hence the unit of slack.
    EXPECT_GE(g.pen.x, -1.0f);
    EXPECT_LE(g.pen.x, 200.0f);
  }
  // Chinese has no spaces and must still wrap.
  const TextBlock& chinese =
      layout_.Layout({.text = "金币不足金币不足金币不足", .fontSize = 40, .box = {200, 300}});
  // Twelve full-width characters at size 40 need about 480 units, far more than the 200 of the
  // box.
  EXPECT_GE(chinese.lines, 2);
  // Without a box there is no width to wrap at.
  const TextBlock& oneLine = layout_.Layout({.text = "Coins is not enough.", .fontSize = 40});
  EXPECT_EQ(oneLine.lines, 1);
}

TEST_F(TextLayoutTest, AnchorsPlaceTheTextInItsRectangle) {
  const glm::vec2 box{600, 300};
  // All three references are read after the last layout, so the layout must keep at least three
  // blocks at once.
  const TextBlock& left =
      layout_.Layout({.text = "00", .anchor = TextAlign::UpperLeft, .box = box});
  const TextBlock& centre =
      layout_.Layout({.text = "00", .anchor = TextAlign::MiddleCenter, .box = box});
  const TextBlock& right =
      layout_.Layout({.text = "00", .anchor = TextAlign::LowerRight, .box = box});
  ASSERT_EQ(left.glyphs.size(), 2u);
  EXPECT_NEAR(left.glyphs[0].pen.x, 0.0f, 0.5f);
  // The left block starts at x = 0, so its second pen position is exactly one digit's advance.
  const float width = left.glyphs[1].pen.x * 2.0f;  // two digits of equal advance
  EXPECT_NEAR(centre.glyphs[0].pen.x, (box.x - width) / 2.0f, 0.5f);
  EXPECT_NEAR(right.glyphs[0].pen.x, box.x - width, 0.5f);
  EXPECT_GT(left.glyphs[0].pen.y, centre.glyphs[0].pen.y + 50.0f);
  EXPECT_GT(centre.glyphs[0].pen.y, right.glyphs[0].pen.y + 50.0f);
  EXPECT_GT(Lowest(right), 0.0f) << "descenders stay inside the box";
  EXPECT_LT(left.glyphs[0].pen.y, box.y);
}

TEST(FontLibraryTest, AMissingFontNamesThePackageToInstall) {
  // Caught by hand because the wording matters here: the message tells the user which package to
  // install.
  try {
    FontLibrary fonts({.cjk = "No Such Family Tessaro"});
    FAIL() << "a missing CJK font went unnoticed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "no CJK font found: install the Debian package fonts-wqy-microhei");
  }
  EXPECT_THROW(FontLibrary({.latin = "No Such Family Tessaro"}), std::runtime_error);
  // Fontconfig always offers its closest match, so the family it returns has to be compared with
  // the one asked for.
  EXPECT_TRUE(FindFontFile("No Such Family Tessaro", false).path.empty())
      << "fontconfig's nearest substitute must not count as the font";
}

TEST(GlyphAtlasTest, AFullAtlasEmptiesAtTheNextFrameAndNeverCrashes) {
  const FontLibrary fonts;
  // Starts 128 pixels wide and may grow to 256.
  GlyphAtlas atlas(fonts, 128, 256);
  const uint32_t glyph = FT_Get_Char_Index(fonts.face(FontLibrary::kLatin).ft, 'W');
  ASSERT_NE(glyph, 0u);
  const AtlasGlyph* first = atlas.Find(FontLibrary::kLatin, glyph, 60);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(first->size.x, 0.0f);
  // Each pixel size of the same letter is an entry of its own, so rising sizes fill the atlas. If
  // 60 to 69 fit, placed ends at 10 and 60 + placed is 70, the first size refused. The limit of
  // 1000 ends the loop if nothing is ever refused.
  int placed = 1;
  while (atlas.Find(FontLibrary::kLatin, glyph, 60 + placed) && placed < 1000) ++placed;
  EXPECT_LT(placed, 1000) << "the atlas never filled";
  EXPECT_EQ(atlas.size(), 256) << "it grew to its largest size first";
  const int refused = 60 + placed;
  EXPECT_NE(atlas.Find(FontLibrary::kLatin, glyph, 61), nullptr) << "what is in still shows";
  // Size 59 was not asked for before and is refused although it is smaller than those already in.
  EXPECT_EQ(atlas.Find(FontLibrary::kLatin, glyph, 59), nullptr) << "nothing new this frame";
  // After a refusal the new frame starts with an empty atlas, so the size refused before now fits.
  atlas.BeginFrame();
  const AtlasGlyph* again = atlas.Find(FontLibrary::kLatin, glyph, refused);
  ASSERT_NE(again, nullptr);
  EXPECT_LE(again->uvMax.x, 1.0f);
  EXPECT_LE(again->uvMax.y, 1.0f);
}

TEST(GlyphAtlasTest, ASmallAtlasGrowsForAGlyphLargerThanItselfAndKeepsWhatItHeld) {
  const FontLibrary fonts;
  GlyphAtlas atlas(fonts, 32, 512);
  const uint32_t glyph = FT_Get_Char_Index(fonts.face(FontLibrary::kLatin).ft, 'W');
  ASSERT_NE(glyph, 0u);
  // Copied because growing the atlas rewrites the texture coordinates of the entries it holds.
  const AtlasGlyph small = *atlas.Find(FontLibrary::kLatin, glyph, 12);
  ASSERT_GT(small.size.x, 0.0f);
  EXPECT_EQ(atlas.size(), 32);
  const AtlasGlyph* large = atlas.Find(FontLibrary::kLatin, glyph, 120);
  ASSERT_NE(large, nullptr) << "a glyph wider than the atlas is a reason to grow, not to refuse";
  EXPECT_GE(atlas.size(), 128);
  EXPECT_GE(large->uvMin.x, 0.0f);
  EXPECT_LE(large->uvMax.x, 1.0f);
  EXPECT_LE(large->uvMax.y, 1.0f);
  // The coordinates must span exactly as many texels as the glyph has pixels, or it would be drawn
  // stretched.
  EXPECT_NEAR((large->uvMax.x - large->uvMin.x) * static_cast<float>(atlas.size()), large->size.x,
              1e-3f);
  const AtlasGlyph* kept = atlas.Find(FontLibrary::kLatin, glyph, 12);
  ASSERT_NE(kept, nullptr);
  // Growing leaves a glyph at its pixel position, so its coordinates shrink with the size: from 32
  // to 128, a coordinate of 0.5 becomes 0.125.
  const float shrink = 32.0f / static_cast<float>(atlas.size());
  EXPECT_FLOAT_EQ(kept->uvMin.x, small.uvMin.x * shrink) << "the old glyph kept its pixels";
  EXPECT_FLOAT_EQ(kept->uvMax.y, small.uvMax.y * shrink);
  EXPECT_EQ(atlas.Find(FontLibrary::kLatin, glyph, 1000), nullptr)
      << "beyond the largest atlas the glyph is refused";
}

TEST(Utf8Test, MalformedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(DecodeUtf8("a\xE7\xAD\x89z"), U"a等z");
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x
  // escape.
  EXPECT_EQ(DecodeUtf8("a\xFF"
                       "b"),
            U"a\uFFFDb");
  // Each byte that cannot be decoded gives its own replacement character, here two for two bytes.
  EXPECT_EQ(DecodeUtf8("\xE7\xAD"), U"\uFFFD\uFFFD") << "a cut-off character";
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD") << "an overlong slash";
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD") << "a lone surrogate";
}

}  // namespace
}  // namespace engine

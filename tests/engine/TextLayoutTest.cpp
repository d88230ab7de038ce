#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fonts_ = std::make_unique<FontLibrary>(); }
  static void TearDownTestSuite() { fonts_.reset(); }

  static std::unique_ptr<FontLibrary> fonts_;
  TextLayout layout_{*fonts_};
};
std::unique_ptr<FontLibrary> TextLayoutTest::fonts_;

float Lowest(const TextBlock& b) {
  float y = 1e9f;
  for (const LaidGlyph& g : b.glyphs) y = std::min(y, g.pen.y);
  return y;
}

TEST_F(TextLayoutTest, ChineseCharactersComeFromTheChineseFont) {
  const TextBlock& block = layout_.Layout({.text = "Level 等级", .box = {1000, 100}});
  ASSERT_EQ(block.glyphs.size(), 8u);
  for (size_t i = 0; i < 6; ++i) EXPECT_NE(block.glyphs[i].face, FontLibrary::kCjk);
  EXPECT_EQ(block.glyphs[6].face, FontLibrary::kCjk);
  EXPECT_EQ(block.glyphs[7].face, FontLibrary::kCjk);
  for (const LaidGlyph& g : block.glyphs) EXPECT_NE(g.glyph, 0u) << "a glyph fell back to a box";
}

TEST_F(TextLayoutTest, LongLinesWrapInsideTheirBox) {
  const TextRequest request{.text = "Coins is not enough.", .fontSize = 40, .box = {200, 300}};
  const TextBlock& block = layout_.Layout(request);
  EXPECT_GE(block.lines, 2);
  for (const LaidGlyph& g : block.glyphs) {
    EXPECT_GE(g.pen.x, -1.0f);
    EXPECT_LE(g.pen.x, 200.0f);
  }
  // Chinese has no spaces and must still wrap.
  const TextBlock& chinese =
      layout_.Layout({.text = "金币不足金币不足金币不足", .fontSize = 40, .box = {200, 300}});
  EXPECT_GE(chinese.lines, 2);
  const TextBlock& oneLine = layout_.Layout({.text = "Coins is not enough.", .fontSize = 40});
  EXPECT_EQ(oneLine.lines, 1);
}

TEST_F(TextLayoutTest, AnchorsPlaceTheTextInItsRectangle) {
  const glm::vec2 box{600, 300};
  const TextBlock& left =
      layout_.Layout({.text = "00", .anchor = TextAnchor::UpperLeft, .box = box});
  const TextBlock& centre =
      layout_.Layout({.text = "00", .anchor = TextAnchor::MiddleCenter, .box = box});
  const TextBlock& right =
      layout_.Layout({.text = "00", .anchor = TextAnchor::LowerRight, .box = box});
  ASSERT_EQ(left.glyphs.size(), 2u);
  EXPECT_NEAR(left.glyphs[0].pen.x, 0.0f, 0.5f);
  const float width = left.glyphs[1].pen.x * 2.0f;  // two digits of equal advance
  EXPECT_NEAR(centre.glyphs[0].pen.x, (box.x - width) / 2.0f, 0.5f);
  EXPECT_NEAR(right.glyphs[0].pen.x, box.x - width, 0.5f);
  EXPECT_GT(left.glyphs[0].pen.y, centre.glyphs[0].pen.y + 50.0f);
  EXPECT_GT(centre.glyphs[0].pen.y, right.glyphs[0].pen.y + 50.0f);
  EXPECT_GT(Lowest(right), 0.0f) << "descenders stay inside the box";
  EXPECT_LT(left.glyphs[0].pen.y, box.y);
}

TEST(Utf8Test, MalformedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(DecodeUtf8("a\xE7\xAD\x89z"), U"a等z");
  EXPECT_EQ(DecodeUtf8("a\xFF"
                       "b"),
            U"a\uFFFDb");
  EXPECT_EQ(DecodeUtf8("\xE7\xAD"), U"\uFFFD\uFFFD") << "a cut-off character";
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD") << "an overlong slash";
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD") << "a lone surrogate";
}

}  // namespace
}  // namespace engine

// Sprites composed of primitives: each primitive covers what its numbers say, and the modes
// add, shade and take away in the order the parts were given.
#include "engine/ui/SpriteShape.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// A row builds one shape and lists points it must cover in full and points it must leave bare. The
// points keep a little off the drawn edge, because the test asks for exactly 1 or exactly 0.
struct PartCase {
  const char* name;
  std::function<SpriteShape()> make;
  std::vector<glm::vec2> inside;
  std::vector<glm::vec2> outside;
};

const PartCase kParts[] = {
    {"Disc",
     [] {
       // The disc spans x from -0.3 to 0.7, so 0.65 is in and -0.35 is out.
       return SpriteShape().Disc({0.2f, 0.0f}, 0.5f);
     },
     {{0.2f, 0.0f}, {0.65f, 0.0f}},
     {{-0.35f, 0.0f}, {0.2f, 0.55f}}},
    {"Ring",
     [] {
       // The 0.1 is half the band's width: the ring runs from radius 0.5 to 0.7 and its hole stays
       // empty.
       return SpriteShape().Ring({0.0f, 0.0f}, 0.6f, 0.1f);
     },
     {{0.55f, 0.0f}, {0.0f, -0.65f}},
     {{0.0f, 0.0f}, {0.45f, 0.0f}, {0.75f, 0.0f}}},
    {"StarOfFive",
     [] {
       // One tip points straight up, so a notch faces straight down. There the star ends at its
       // inner radius 0.4: -0.3 is in, -0.5 is out.
       return SpriteShape().Star({0.0f, 0.0f}, 5, 0.9f, 0.4f, 0.0f);
     },
     {{0.0f, 0.0f}, {0.0f, 0.85f}, {0.0f, -0.3f}},
     {{0.0f, -0.5f}, {0.5f, 0.5f}, {0.0f, 0.95f}}},
    {"StarOfFourRounded",
     [] {
       // Rounding by 0.05 pushes the outline outward, so the tips at 0.8 are covered in full while
       // 0.9 lies beyond the rounded end at 0.85.
       return SpriteShape().Star({0.0f, 0.0f}, 4, 0.8f, 0.3f, 0.05f);
     },
     {{0.0f, 0.8f}, {0.8f, 0.0f}, {-0.8f, 0.0f}},
     {{0.4f, 0.4f}, {0.0f, 0.9f}}},
    {"PolygonEitherWinding",
     [] {
       // The first triangle runs counterclockwise and the second clockwise; both must fill.
       return SpriteShape()
           .Polygon({{-0.9f, -0.9f}, {-0.1f, -0.9f}, {-0.5f, -0.1f}})
           .Polygon({{0.1f, 0.1f}, {0.5f, 0.9f}, {0.9f, 0.1f}});
     },
     {{-0.5f, -0.6f}, {0.5f, 0.4f}},
     {{-0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}}},
    {"PolygonRounded",
     [] {
       // Rounding moves the base from -0.5 down to -0.6, so -0.55 is in and -0.65 is out.
       return SpriteShape().Polygon({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}}, 0.1f);
     },
     {{0.0f, -0.55f}, {0.0f, 0.55f}},
     {{0.0f, -0.65f}, {0.0f, 0.75f}}},
    {"PolygonOfTooManyCornersIsLeftOut",
     [] {
       // With seven corners the whole part is dropped, not cut down to its first few, so even the
       // middle stays bare.
       return SpriteShape().Polygon({{-0.5f, -0.5f},
                                     {0.0f, -0.7f},
                                     {0.5f, -0.5f},
                                     {0.7f, 0.0f},
                                     {0.5f, 0.5f},
                                     {0.0f, 0.7f},
                                     {-0.5f, 0.5f}});
     },
     {},
     {{0.0f, 0.0f}}},
    {"RoundBox",
     [] {
       // The sizes are halves. (0.59, 0.29) lies in the plain box but about 0.27 from the corner
       // circle's centre (0.4, 0.1), more than the radius 0.2.
       return SpriteShape().RoundBox({0.0f, 0.0f}, {0.6f, 0.3f}, 0.2f);
     },
     {{0.55f, 0.0f}, {0.0f, 0.25f}},
     {{0.59f, 0.29f}, {0.65f, 0.0f}, {0.0f, 0.35f}}},
    {"Segment",
     [] {
       return SpriteShape().Segment({-0.5f, 0.0f}, {0.5f, 0.0f}, 0.1f);
     },
     {{0.0f, 0.05f}, {0.55f, 0.0f}},
     {{0.0f, 0.15f}, {0.65f, 0.0f}}},
    {"Arc",
     [] {
       // Angles are in radians: the arc is centred on straight up and opens 0.5 to either side.
       // (0.25, 0.55) is about 0.43 off the middle, so it is still in.
       return SpriteShape().Arc({0.0f, 0.0f}, 0.6f, 0.1f, 1.5708f, 0.5f);
     },
     {{0.0f, 0.6f}, {0.25f, 0.55f}},
     {{0.0f, -0.6f}, {0.6f, 0.0f}, {0.0f, 0.0f}}},
    {"OutlineKeepsABandInsideTheEdge",
     [] {
       // The outline is measured inward from the edge, leaving the band between radius 0.6 and
       // 0.8.
       return SpriteShape().Disc({0.0f, 0.0f}, 0.8f, {.outline = 0.2f});
     },
     {{0.7f, 0.0f}, {0.0f, -0.75f}},
     {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.85f, 0.0f}}},
    {"CutTakesAwayWhatCameBefore",
     [] {
       return SpriteShape()
           .Disc({0.0f, 0.0f}, 0.8f)
           .Disc({0.0f, 0.0f}, 0.3f, {.mode = ShapeMode::Cut});
     },
     {{0.5f, 0.0f}},
     {{0.0f, 0.0f}, {0.2f, 0.0f}}},
    {"PaintAddsNoArea",
     [] {
       return SpriteShape()
           .Disc({-0.5f, 0.0f}, 0.3f)
           .Disc({0.5f, 0.0f}, 0.3f, {.mode = ShapeMode::Paint});
     },
     {{-0.5f, 0.0f}},
     {{0.5f, 0.0f}}},
};

class SpritePartTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(SpritePartTest, CoversItsInsideAndNothingElse) {
  const SpriteShape shape = GetParam().make();
  for (glm::vec2 p : GetParam().inside) {
    EXPECT_EQ(shape.At(p).coverage, 1.0f) << "(" << p.x << ", " << p.y << ") left out";
  }
  for (glm::vec2 p : GetParam().outside) {
    EXPECT_EQ(shape.At(p).coverage, 0.0f) << "(" << p.x << ", " << p.y << ") covered";
  }
}

// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Parts, SpritePartTest, ::testing::ValuesIn(kParts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteShapeTest, PaintShadesAndLaterPartsDrawOverEarlierOnes) {
  const SpriteShape shape =
      SpriteShape()
          .Disc({0.0f, 0.0f}, 0.9f, {.shade = 1.2f})
          .Disc({0.3f, 0.0f}, 0.2f, {.mode = ShapeMode::Paint, .shade = 0.4f})
          .Disc({-0.3f, 0.0f}, 0.2f, {.mode = ShapeMode::Paint, .shade = 0.4f, .opacity = 0.5f})
          .Disc({0.0f, 0.6f}, 0.2f, {.shade = 0.7f, .opacity = 0.5f});
  EXPECT_FLOAT_EQ(shape.At({0.0f, -0.5f}).shade, 1.2f);
  EXPECT_FLOAT_EQ(shape.At({0.3f, 0.0f}).shade, 0.4f);
  EXPECT_FLOAT_EQ(shape.At({-0.3f, 0.0f}).shade, 0.8f);  // halfway from 1.2 to 0.4
  // A fill sets its own shade even at half opacity, where a paint part would have blended to 0.95.
  EXPECT_FLOAT_EQ(shape.At({0.0f, 0.6f}).shade, 0.7f);
  EXPECT_FLOAT_EQ(shape.At({0.0f, 0.6f}).coverage, 1.0f) << "a faint fill over a full one";
  EXPECT_FLOAT_EQ(SpriteShape().Disc({0, 0}, 0.5f, {.opacity = 0.3f}).At({0, 0}).coverage, 0.3f);
}

}  // namespace
}  // namespace engine

#include "engine/render/ScreenRect.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Lines in clip space (x, y, z and w; the view holds what lies within -w..w on each axis) on
// a 100 x 100 screen, and the rectangle of pixels their visible parts cover, one pixel wider.
TEST(ScreenRectTest, ALineCountsOnlyWhereItIsInTheView) {
  struct Case {
    const char* what;
    glm::vec4 a, b;
    glm::ivec4 pixels;  // x, y, width, height
  };
  const Case cases[] = {
      {"inside the view", {-0.5f, -0.5f, 0, 1}, {0.5f, 0, 0, 1}, {24, 24, 52, 27}},
      {"out past the right side", {0.5f, 0, 0, 1}, {3, 0, 0, 1}, {74, 49, 26, 2}},
      {"wholly beside the view", {2, 0, 0, 1}, {3, 0.5f, 0, 1}, {0, 0, 0, 0}},
      // From the middle of the view to a point behind the eye: only the half in front counts,
      // not the whole screen a projected point behind the eye would give.
      {"running behind the eye", {0, 0, 0, 1}, {0, -0.5f, -2, -1}, {49, 36, 2, 15}},
      {"beyond the far plane", {0, 0, 2, 1}, {0.5f, 0, 3, 1}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenRect rect;
    rect.AddSegment(c.a, c.b);
    EXPECT_FALSE(rect.whole);
    EXPECT_EQ(rect.Pixels({100, 100}), c.pixels);
  }
}

TEST(ScreenRectTest, APointBehindTheEyeWidensTheRectangleToTheWholeScreen) {
  ScreenRect rect;
  rect.Add({0, 0, 0, 1});
  rect.Add({0.1f, 0, 0, -1});
  EXPECT_TRUE(rect.whole);
  EXPECT_EQ(rect.Pixels({100, 60}), glm::ivec4(0, 0, 100, 60));
  EXPECT_EQ(ScreenRect{}.Pixels({100, 60}), glm::ivec4(0)) << "nothing added, nothing covered";
}

}  // namespace
}  // namespace engine

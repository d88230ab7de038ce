/*
 * Drives ResolutionScale with made-up frame times and checks the scale it arrives at. Feed hands
 * over one duration per frame and returns the resulting scale; state carries over from one call to
 * the next, so the order of the calls within a test matters.
 */
#include "engine/render/ResolutionScale.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

using engine::ResolutionScale;

// Feeds `seconds` of frames that each take `frame` seconds.
float Feed(ResolutionScale& scale, float frame, float seconds) {
  for (float t = 0; t < seconds; t += frame) scale.Observe(frame);
  return scale.value();
}

TEST(ResolutionScaleTest, SlowFramesLowerTheScaleDownToTheFloorAndQuickOnesRaiseItToFull) {
  ResolutionScale scale(0.3f, 1.0f);
  EXPECT_EQ(Feed(scale, 0.2f, 0.4f), 1.0f) << "the first frames settle before any change";
  const float lowered = Feed(scale, 1.0f / 10.0f, 1.2f);
  EXPECT_LT(lowered, 1.0f);
  EXPECT_GE(lowered, 0.5f) << "never more than halved at once";
  ResolutionScale crawling(0.25f, 1.0f);
  // Frames of 0.6 s must still count as slow, unlike the 2 s ones in the stall test.
  EXPECT_EQ(Feed(crawling, 0.6f, 6.0f), 0.25f) << "two frames a second are slow, not stalls";
  EXPECT_EQ(Feed(scale, 1.0f / 10.0f, 20.0f), 0.3f) << "never below the floor";
  EXPECT_EQ(Feed(scale, 1.0f / 60.0f, 30.0f), 1.0f) << "never above the full size";
}

TEST(ResolutionScaleTest, FramesWithinTheBudgetKeepTheScale) {
  ResolutionScale scale(0.2f, 0.6f);
  EXPECT_EQ(Feed(scale, 1.0f / 48.0f, 10.0f), 0.6f);
}

TEST(ResolutionScaleTest, StallsOfAHiddenPageAreNotTheDrawingsCost) {
  ResolutionScale scale(0.2f, 0.8f);
  for (int i = 0; i < 50; ++i) scale.Observe(2.0f);
  EXPECT_EQ(scale.value(), 0.8f);
  // Durations of zero or less must leave the scale alone too.
  scale.Observe(0.0f);
  scale.Observe(-1.0f);
  EXPECT_EQ(scale.value(), 0.8f);
}

TEST(ResolutionScaleTest, TheFloorKeepsAPixelDensityWhateverTheScreen) {
  struct Case {
    float ratio, density, floor;
  };
  // The floor is density over ratio, capped at 1: 0.75 / 3 gives 0.25, while 0.75 / 0.5 would give
  // 1.5 and becomes 1. A ratio of 0 also yields 1.
  for (const Case c : {Case{3.0f, 0.75f, 0.25f}, Case{1.0f, 0.75f, 0.75f}, Case{0.5f, 0.75f, 1.0f},
                       Case{2.0f, 1.0f, 0.5f}, Case{0.0f, 1.0f, 1.0f}}) {
    EXPECT_FLOAT_EQ(ResolutionScale::FloorFor(c.ratio, c.density), c.floor) << c.ratio;
  }
  EXPECT_EQ(ResolutionScale(0.5f, 0.1f).value(), 0.5f) << "the start is clamped to the floor";
}

}  // namespace
}  // namespace tessaro::test

#include "game/core/GameSounds.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

float UpwardCrossingsPerSecond(const engine::AudioClip& clip, float from, float to) {
  const auto a = static_cast<size_t>(from * clip.sampleRate);
  const auto b = static_cast<size_t>(to * clip.sampleRate);
  int crossings = 0;
  for (size_t i = a + 1; i < b && i < clip.samples.size(); ++i) {
    crossings += clip.samples[i - 1] < 0 && clip.samples[i] >= 0;
  }
  return static_cast<float>(crossings) / (to - from);
}

TEST(GameSoundsTest, EverySoundIsSoftAudibleAndFreeOfClicks) {
  const GameSounds& s = CachedGameSounds();
  for (const engine::ClipRef& clip :
       {s.press, s.jump, s.landing, s.fall, s.levelComplete, s.congratulations}) {
    ASSERT_TRUE(clip);
    SCOPED_TRACE(clip->name);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_GT(clip->length(), 0.1f);
    EXPECT_LT(clip->length(), 2.5f);
    int peak = 0;
    for (int16_t v : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 32767 / 5) << "loud enough to hear";
    EXPECT_LT(peak, 32767 * 6 / 10) << "soft, and never at the edge of clipping";
    EXPECT_LT(std::abs(clip->samples.front()), 300);
    EXPECT_LT(std::abs(clip->samples.back()), 300);
  }
}

TEST(GameSoundsTest, ThePressRisesForAsLongAsAChargeLasts) {
  const engine::AudioClip& press = *CachedGameSounds().press;
  EXPECT_NEAR(press.length(), 1.5f, 0.1f);
  const float early = UpwardCrossingsPerSecond(press, 0.1f, 0.3f);
  const float middle = UpwardCrossingsPerSecond(press, 0.7f, 0.9f);
  const float late = UpwardCrossingsPerSecond(press, 1.2f, 1.4f);
  EXPECT_GT(middle, early * 1.3f);
  EXPECT_GT(late, middle * 1.3f);
}

TEST(GameSoundsTest, SoundsAreBuiltOnce) {
  EXPECT_EQ(CachedGameSounds().press, CachedGameSounds().press);
  EXPECT_EQ(CachedGameSounds().congratulations, CachedGameSounds().congratulations);
}

}  // namespace
}  // namespace tessaro

#include "game/core/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/Synth.h"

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

// Loudness as a player hears it: within 3 dB of one another, and each sound fades in and out
// over its first and last milliseconds rather than starting or stopping on a step.
TEST(GameSoundsTest, TheSoundsSitAtOneLoudnessAndFadeInAndOut) {
  const GameSounds& s = CachedGameSounds();
  float quietest = 1.0f, loudest = 0.0f;
  for (const engine::ClipRef& clip :
       {s.press, s.jump, s.landing, s.fall, s.levelComplete, s.congratulations}) {
    SCOPED_TRACE(clip->name);
    const float heard = engine::synth::Loudness(*clip);
    quietest = std::min(quietest, heard);
    loudest = std::max(loudest, heard);
    int peak = 0;
    for (int16_t v : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    const size_t edge = static_cast<size_t>(0.001f * clip->sampleRate);  // one millisecond
    for (size_t i = 0; i < edge; ++i) {
      EXPECT_LT(std::abs(clip->samples[i]), peak / 2) << "a step at the start";
      EXPECT_LT(std::abs(clip->samples[clip->samples.size() - 1 - i]), peak / 5)
          << "a step at the end";
    }
  }
  EXPECT_LT(20.0f * std::log10(loudest / quietest), 3.0f)
      << "loudest " << loudest << ", quietest " << quietest;
}

// The landing is a short thock: silent within a fifth of a second and low, where the miss is
// a long glide falling from high to low.
TEST(GameSoundsTest, TheLandingThockIsShortAndLowAndUnlikeTheMiss) {
  const engine::AudioClip& landing = *CachedGameSounds().landing;
  const engine::AudioClip& fall = *CachedGameSounds().fall;
  EXPECT_LT(landing.length(), 0.25f);
  EXPECT_GT(fall.length(), landing.length() * 3.0f);
  const float body = UpwardCrossingsPerSecond(landing, 0.01f, 0.06f);
  EXPECT_LT(body, 400.0f) << "a low knock, not a chime";
  const float fallStart = UpwardCrossingsPerSecond(fall, 0.02f, 0.15f);
  const float fallEnd = UpwardCrossingsPerSecond(fall, 0.55f, 0.7f);
  EXPECT_GT(fallStart, fallEnd * 1.5f) << "the miss falls in pitch";
}

TEST(GameSoundsTest, SoundsAreBuiltOnce) {
  PrepareGameSounds();
  PrepareGameSounds();
  EXPECT_EQ(CachedGameSounds().press, CachedGameSounds().press);
  EXPECT_EQ(CachedGameSounds().congratulations, CachedGameSounds().congratulations);
}

// The sounds are made on a thread of their own at launch: what the game is handed is every
// sound, whole, sample for sample what building them on the spot gives.
TEST(GameSoundsTest, TheSoundsMadeAheadAreTheSoundsBuiltOnTheSpot) {
  PrepareGameSounds();
  const GameSounds& ahead = CachedGameSounds();
  const GameSounds here = MakeGameSounds();
  const std::pair<const engine::ClipRef*, const engine::ClipRef*> pairs[] = {
      {&ahead.press, &here.press},
      {&ahead.jump, &here.jump},
      {&ahead.landing, &here.landing},
      {&ahead.fall, &here.fall},
      {&ahead.levelComplete, &here.levelComplete},
      {&ahead.congratulations, &here.congratulations}};
  for (const auto& [a, h] : pairs) {
    ASSERT_TRUE(*a && *h);
    SCOPED_TRACE((*h)->name);
    EXPECT_EQ((*a)->name, (*h)->name);
    EXPECT_FALSE((*a)->samples.empty());
    EXPECT_EQ((*a)->samples, (*h)->samples);
  }
}

}  // namespace
}  // namespace tessaro

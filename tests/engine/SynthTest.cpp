/*
 * Checks generated sound by measuring its samples, with pitch taken from zero crossings and
 * loudness from the highest absolute value. Waves of float samples come from tones, sweeps and
 * noise, are then shaped or mixed, and end as clips of integer samples scaled to a chosen peak.
 * Sample offsets written as plain numbers fit a rate of 44100 a second and must move with it.
 */
#include "engine/audio/Synth.h"

#include <cmath>

#include <gtest/gtest.h>

namespace engine::synth {
namespace {

// Upward zero crossings per second over a stretch of the wave: its pitch.
float Pitch(const std::vector<float>& s, float from, float to) {
  const auto a = static_cast<size_t>(from * kSampleRate), b = static_cast<size_t>(to * kSampleRate);
  int crossings = 0;
  // Starts one past the first sample because each step looks back at the one before. A wave that
  // begins at exactly zero does not count its first rise, so a count may be one short.
  for (size_t i = a + 1; i < b && i < s.size(); ++i) crossings += s[i - 1] < 0.0f && s[i] >= 0.0f;
  // One crossing more or less shifts the result by 1 / (to - from): 5 Hz over 0.2 s, 10 Hz over
  // 0.1 s. The tolerances below allow for that.
  return static_cast<float>(crossings) / (to - from);
}

// A template, so that it measures float waves and integer clips alike; no samples give a peak of
// 0.
template <class Samples>
float Peak(const Samples& s) {
  float peak = 0.0f;
  for (auto v : s) peak = std::max(peak, std::abs(static_cast<float>(v)));
  return peak;
}

TEST(SynthTest, TonesAndSweepsHaveTheirPitch) {
  for (Shape shape : {Shape::Sine, Shape::Triangle, Shape::Square, Shape::Saw}) {
    const Wave tone = Tone(440.0f, 1.0f, shape);
    EXPECT_EQ(tone.samples.size(), static_cast<size_t>(kSampleRate));
    EXPECT_NEAR(Pitch(tone.samples, 0.0f, 1.0f), 440.0f, 3.0f);
    EXPECT_NEAR(Peak(tone.samples), 1.0f, 0.01f);
  }
  const Wave up = Sweep(200.0f, 800.0f, 2.0f);
  // The sweep follows 200 * 2^t, so the first window centres on 200 * 2^0.1, about 214 Hz, and the
  // last on 200 * 2^1.9, about 746 Hz.
  EXPECT_NEAR(Pitch(up.samples, 0.0f, 0.2f), 215.0f, 20.0f);
  EXPECT_NEAR(Pitch(up.samples, 1.8f, 2.0f), 745.0f, 60.0f);
  // Even in musical steps: halfway through, the pitch is one octave up, not halfway in hertz.
  EXPECT_NEAR(Pitch(up.samples, 0.95f, 1.05f), 400.0f, 30.0f);
}

TEST(SynthTest, ShapedAndStruckSoundsStartAndEndInSilence) {
  const Wave held = Shaped(Tone(300.0f, 0.5f),
                           {.attack = 0.05f, .decay = 0.1f, .sustain = 0.5f, .release = 0.1f});
  const Wave struck = Struck(Tone(300.0f, 0.5f), 0.1f);
  for (const Wave* w : {&held, &struck}) {
    ASSERT_FALSE(w->samples.empty());
    EXPECT_LT(std::abs(w->samples.front()), 0.01f);
    EXPECT_LT(std::abs(w->samples.back()), 0.01f);
  }
  // The attack ends at sample 2205, so this window sees the decay when it has barely begun.
  EXPECT_NEAR(Peak(std::vector<float>(held.samples.begin() + 2500, held.samples.begin() + 4000)),
              1.0f, 0.1f)
      << "loudest at the end of the attack";
  // Attack and decay together end at sample 6615, well before this window.
  EXPECT_NEAR(Peak(std::vector<float>(held.samples.begin() + 9000, held.samples.begin() + 15000)),
              0.5f, 0.02f)
      << "then holds at the sustain level";
  // The window opens one half-life in, at 0.1 s, and spans over three periods of 300 Hz, so it is
  // sure to hold a crest.
  EXPECT_NEAR(
      Peak(std::vector<float>(struck.samples.begin() + 4410, struck.samples.begin() + 4900)), 0.5f,
      0.05f)
      << "a struck sound halves every half-life";
}

TEST(SynthTest, NoiseRepeatsForItsSeedOnly) {
  EXPECT_EQ(Noise(0.1f, 5).samples, Noise(0.1f, 5).samples);
  // Both waves are equally long, so only the sample values can make them differ.
  EXPECT_NE(Noise(0.1f, 5).samples, Noise(0.1f, 6).samples);
  EXPECT_LE(Peak(Noise(0.1f, 5).samples), 1.0f);
}

TEST(SynthTest, ClipsAreScaledToTheirPeakWithoutWrapping) {
  Wave loud = Tone(220.0f, 0.5f);
  MixInto(loud, Tone(220.0f, 0.5f), 0.0f, 1.0f);   // twice full scale
  MixInto(loud, Tone(220.0f, 0.25f), 0.5f, 1.0f);  // and longer than before
  EXPECT_NEAR(loud.seconds(), 0.75f, 0.001f);
  // The mix peaks at 2.0, so a target of 0.5 scales it all by a quarter; converting it unscaled
  // would overflow the integer samples.
  const ClipRef clip = ToClip(loud, "loud", 0.5f);
  EXPECT_EQ(clip->name, "loud");
  EXPECT_EQ(clip->sampleRate, kSampleRate);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_NEAR(clip->length(), 0.75f, 0.001f);
  EXPECT_NEAR(Peak(clip->samples), 0.5f * 32767.0f, 40.0f);
  // The shape survives: a quarter period into a sine is its positive crest.
  EXPECT_GT(clip->samples[kSampleRate / 880], 15000);
  // Silence has no peak to scale by and must still give a clip.
  EXPECT_TRUE(ToClip(Wave{}, "empty")->samples.empty());
}

}  // namespace
}  // namespace engine::synth

/*
 * Builds sounds as float waves that pass by value from the generators through the shaping steps,
 * with MixInto layering them, and ends in ToClip, where they become 16-bit samples. Everything
 * runs at kSampleRate, and times in seconds become sample counts. ToClipAtLoudness only works out
 * a peak and leaves the scaling to ToClip. Since that scaling is relative to the loudest sample,
 * waves may exceed full scale on the way.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine::synth {

namespace {

// Drops any part frame, and a negative time gives 0: 0.5 s is 22050 frames.
size_t Frames(float seconds) {
  return static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(kSampleRate));
}

// The waveform at a phase in cycles.
float Oscillate(double phase, Shape shape) {
  const double p = phase - std::floor(phase);
  switch (shape) {
    case Shape::Sine:
      return std::sin(static_cast<float>(p) * glm::two_pi<float>());
    case Shape::Triangle:
      // Rises from -1 at phase 0 to 1 at 0.5, then falls back; at 0.25 and 0.75 it crosses 0.
      return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Shape::Square:
      return p < 0.5 ? 1.0f : -1.0f;
    case Shape::Saw:
      return static_cast<float>(2.0 * p - 1.0);
  }
  return 0.0f;
}

}  // namespace

Wave Tone(float hz, float seconds, Shape shape) {
  return Sweep(hz, hz, seconds, shape);
}

Wave Sweep(float fromHz, float toHz, float seconds, Shape shape) {
  Wave w;
  w.samples.resize(Frames(seconds));
  const double n = std::max(static_cast<double>(w.samples.size()), 1.0);
  // An exponential glide needs two positive pitches; otherwise the ratio is 1 and the pitch stays
  // at fromHz.
  const double ratio = fromHz > 0.0f && toHz > 0.0f ? static_cast<double>(toHz) / fromHz : 1.0;
  // From 440 to 880 Hz the ratio is 2, so halfway through the pitch is 440 times the square root
  // of 2, about 622 Hz.
  const double step = std::pow(ratio, 1.0 / n);  // the pitch's growth from one sample to the next
  double hz = fromHz;
  double phase = 0.0;
  for (float& sample : w.samples) {
    sample = Oscillate(phase, shape);
    // The phase is accumulated, not computed from the time, so the waveform stays continuous while
    // the pitch changes. Wrapping it to one cycle keeps its precision in long sounds.
    phase += hz / kSampleRate;
    phase -= std::floor(phase);
    hz *= step;
  }
  return w;
}

Wave Noise(float seconds, uint32_t seed) {
  Wave w;
  w.samples.resize(Frames(seconds));
  // The added 1 starts seed 0 at state 1; from a state of 0 the shifts and xors below would give
  // only 0.
  uint32_t state = seed * 2654435761u + 1u;
  for (float& s : w.samples) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    s = static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
  return w;
}

Wave Shaped(Wave wave, const Envelope& e) {
  const float length = wave.seconds();
  // A release longer than the wave is cut to its length, so the fade then covers the whole sound.
  const float release = std::min(e.release, length);
  const float releaseStart = length - release;
  for (size_t i = 0; i < wave.samples.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    float level;
    // With an attack or decay of 0 its branch is never entered, which avoids dividing by zero.
    if (t < e.attack) {
      level = t / e.attack;
    } else if (t < e.attack + e.decay) {
      // Falls in a straight line from 1 to the sustain level: with attack 0.01, decay 0.1 and
      // sustain 0.6, the level at 0.06 s is 1 - 0.4 * 0.5 = 0.8.
      level = 1.0f - (1.0f - e.sustain) * (t - e.attack) / e.decay;
    } else {
      level = e.sustain;
    }
    if (t >= releaseStart && release > 0.0f) {
      // Multiplies the level of the stage in progress, so a release that overlaps the attack or
      // decay causes no jump.
      level *= std::max(0.0f, (length - t) / release);
    }
    wave.samples[i] *= level;
  }
  return wave;
}

Wave Struck(Wave wave, float halfLife, float attack) {
  const float length = wave.seconds();
  constexpr float kTail = 0.02f;  // the last moment fades to silence whatever the half-life
  for (size_t i = 0; i < wave.samples.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    // With a half-life of 0.1 s the level is 0.5 at 0.1 s and 0.25 at 0.2 s.
    float level = std::exp2f(-t / halfLife);
    if (t < attack) level *= t / attack;
    if (t > length - kTail) level *= std::max(0.0f, (length - t) / kTail);
    wave.samples[i] *= level;
  }
  return wave;
}

Wave LowPass(Wave wave, float cutoffHz) {
  const float rc = 1.0f / (glm::two_pi<float>() * cutoffHz);
  const float dt = 1.0f / kSampleRate;
  // The share of the gap to the input closed at each sample: a 1000 Hz cutoff gives about 0.125,
  // and a higher cutoff moves it towards 1.
  const float alpha = dt / (rc + dt);
  float y = 0.0f;
  for (float& s : wave.samples) {
    y += alpha * (s - y);
    s = y;
  }
  return wave;
}

void MixInto(Wave& into, const Wave& part, float at, float gain) {
  const size_t start = Frames(at);
  if (into.samples.size() < start + part.samples.size()) {
    into.samples.resize(start + part.samples.size(), 0.0f);
  }
  for (size_t i = 0; i < part.samples.size(); ++i)
    into.samples[start + i] += part.samples[i] * gain;
}

float Loudness(const std::vector<float>& samples, float window) {
  const size_t n = std::max<size_t>(1, static_cast<size_t>(window * kSampleRate));
  double sum = 0.0, loudest = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
    // Keeps a running sum of squares over the last n samples, so the cost does not depend on the
    // window. A sound shorter than the window is still divided by n and so counts as quieter.
    if (i >= n) sum -= static_cast<double>(samples[i - n]) * samples[i - n];
    loudest = std::max(loudest, sum);
  }
  return static_cast<float>(std::sqrt(std::max(loudest, 0.0) / static_cast<double>(n)));
}

float Loudness(const AudioClip& clip, float window) {
  std::vector<float> samples(clip.samples.size());
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = clip.samples[i] / 32767.0f;
  return Loudness(samples, window);
}

ClipRef ToClipAtLoudness(const Wave& wave, std::string name, float loudness, float ceiling) {
  float loudest = 0.0f;
  for (float s : wave.samples) loudest = std::max(loudest, std::abs(s));
  const float heard = Loudness(wave.samples);
  // A silent wave would divide by zero below; it becomes a clip of zeros of the same length.
  if (loudest <= 0.0f || heard <= 0.0f) return ToClip(wave, std::move(name), 0.0f);
  // Loudness scales in step with the peak: a wave with peak 0.8 heard at 0.4 needs a peak of 0.4
  // to be heard at 0.2. When the ceiling is lower, the clip ends up quieter than asked.
  const float peak = std::min(loudest * loudness / heard, ceiling);
  return ToClip(wave, std::move(name), peak);
}

ClipRef ToClip(const Wave& wave, std::string name, float peak) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = kSampleRate;
  clip->channels = 1;
  float loudest = 0.0f;
  for (float s : wave.samples) loudest = std::max(loudest, std::abs(s));
  // With a loudest sample of 2 and a peak of 0.5 the scale is 0.25, so that sample becomes 0.5 and
  // is stored as 16384.
  const float scale = loudest > 0.0f ? std::clamp(peak, 0.0f, 1.0f) / loudest : 0.0f;
  clip->samples.reserve(wave.samples.size());
  for (float s : wave.samples) {
    const float v = std::clamp(s * scale, -1.0f, 1.0f);
    clip->samples.push_back(static_cast<int16_t>(std::lround(v * 32767.0f)));
  }
  return clip;
}

}  // namespace engine::synth

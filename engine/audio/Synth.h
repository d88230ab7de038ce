#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

// A small synthesiser for the game's own sounds: waves are built in floats, shaped and mixed,
// then turned into 16-bit clips once.
namespace engine::synth {

constexpr int kSampleRate = 44100;

// Mono sound, samples nominally in -1..1 (mixing may go past; ToClip brings it back).
struct Wave {
  std::vector<float> samples;
  float seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

enum class Shape { Sine, Triangle, Square, Saw };

// A steady tone at full amplitude.
Wave Tone(float hz, float seconds, Shape shape = Shape::Sine);
// A tone gliding from one pitch to another; the glide is even in musical steps
// (exponential in frequency), as a rising or falling note sounds natural.
Wave Sweep(float fromHz, float toHz, float seconds, Shape shape = Shape::Sine);
// White noise, the same for the same seed.
Wave Noise(float seconds, uint32_t seed);

// Attack-decay-sustain-release, in seconds and a sustain level 0..1. The release ends the
// wave, so every shaped sound starts and stops at silence (no clicks).
struct Envelope {
  float attack = 0.01f;
  float decay = 0.1f;
  float sustain = 0.6f;
  float release = 0.1f;
};
Wave Shaped(Wave wave, const Envelope& envelope);
// A struck sound: a short attack, then an exponential fade with the given half-life.
Wave Struck(Wave wave, float halfLife, float attack = 0.004f);
// A gentle one-pole low-pass: softens bright waves and noise.
Wave LowPass(Wave wave, float cutoffHz);
// Adds `part` into `into` starting `at` seconds in, growing `into` as needed.
void MixInto(Wave& into, const Wave& part, float at = 0.0f, float gain = 1.0f);

// A 16-bit mono clip of the wave, scaled so its loudest sample reaches `peak` (0..1) of full
// scale: sounds made of many parts never clip, and every sound of the game sits at a chosen
// loudness.
ClipRef ToClip(const Wave& wave, std::string name, float peak = 0.5f);

// How loud a sound is heard: the root mean square of its loudest `window` seconds, as a share
// of full scale. A short knock and a long held tone at the same figure sound about as loud.
float Loudness(const std::vector<float>& samples, float window = 0.05f);
float Loudness(const AudioClip& clip, float window = 0.05f);
// A clip scaled to a chosen loudness (see Loudness) instead of a peak, so that a game's sounds
// sit together; its peak never passes `ceiling`, whatever the sound's shape.
ClipRef ToClipAtLoudness(const Wave& wave, std::string name, float loudness, float ceiling = 0.58f);

}  // namespace engine::synth

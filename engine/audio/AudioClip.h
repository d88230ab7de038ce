#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Immutable 16-bit PCM, shared by every source that plays it.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;  // frames per second
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved, channels per frame

  // Seconds of sound; 0 for a clip without a valid rate or channel count.
  float length() const;

  // Reads a RIFF/WAVE file of 16-bit integer PCM (chunks it does not need are skipped).
  // Throws std::runtime_error naming the clip and what is wrong for anything else.
  static std::shared_ptr<const AudioClip> FromWav(std::string name, std::span<const uint8_t> bytes);
};

using ClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine

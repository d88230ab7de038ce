#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

// The sound device, through SDL2_mixer: each audio source gets a mixer channel of its own the
// first time it plays, so sources never cut each other off. Clips are converted to the
// device's format once and kept by their content (the backend copies what it plays, since a
// clip may go away while its sound still rings).
class MixerBackend : public AudioBackend {
 public:
  // Opens the default sound device; throws std::runtime_error when there is none.
  MixerBackend();
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;
  ~MixerBackend() override;

  void Play(const void* source, const AudioClip& clip, float volume) override;
  void Stop(const void* source) override;
  bool IsPlaying(const void* source) const override;

 private:
  struct Converted {
    std::vector<uint8_t> bytes;  // in the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* ChunkFor(const AudioClip& clip);
  int ChannelFor(const void* source);
  void ForgetUnusedClips();

  int frequency_ = 44100;
  uint16_t format_ = 0;
  int channels_ = 2;
  std::unordered_map<uint64_t, std::unique_ptr<Converted>> clips_;
  std::unordered_map<const void*, int> channelOf_;
  std::vector<const void*> sourceOn_;  // per channel
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// The sound device, through SDL's own audio: each audio source gets a mixer channel of its own
// the first time it plays, so sources never cut each other off. Clips are converted to the
// device's format once and kept by their content (the backend copies what it plays, since a
// clip may go away while its sound still rings). The game only plays sounds it synthesises,
// so the mixing is a plain sum of the playing channels, each at its own volume.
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
  // A clip in the device's format. Channels hold it shared, so forgetting a clip never pulls
  // the sound from under a channel that still plays it.
  struct Converted {
    std::vector<uint8_t> bytes;
  };
  // Touched by the device's thread while it mixes: changed only with the device locked.
  struct Channel {
    std::shared_ptr<const Converted> clip;
    size_t position = 0;  // bytes of the clip already played
    int volume = 128;     // SDL's 0..SDL_MIX_MAXVOLUME
    bool playing = false;
    const void* source = nullptr;
  };

  static void MixInto(void* self, uint8_t* stream, int length);
  std::shared_ptr<const Converted> ClipFor(const AudioClip& clip);
  size_t ChannelFor(const void* source);
  void ForgetUnusedClips();

  uint32_t device_ = 0;
  int frequency_ = 44100;
  uint16_t format_ = 0;
  int channels_ = 2;
  std::unordered_map<uint64_t, std::shared_ptr<const Converted>> clips_;
  std::unordered_map<const void*, size_t> channelOf_;
  std::vector<Channel> mixing_;  // per channel
};

}  // namespace engine

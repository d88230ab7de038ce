#pragma once

#include "engine/audio/AudioClip.h"

namespace engine {

// Where sound goes: the sound device, or a recorder for headless runs. A source is any
// stable address (an AudioSource); each source plays at most one clip at a time.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Plays the clip from its start on the source, cutting off whatever the source played.
  // The backend copies what it needs; the clip may go away afterwards.
  virtual void Play(const void* source, const AudioClip& clip, float volume) = 0;
  virtual void Stop(const void* source) = 0;
  virtual bool IsPlaying(const void* source) const = 0;
  // Once per frame with the frame time (a device backend may ignore it).
  virtual void Advance(float /*dt*/) {}
};

}  // namespace engine

#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays one clip at a time through the engine's audio backend.
class AudioSource : public Behaviour<AudioSource> {
 public:
  ClipRef clip;
  float volume = 1.0f;  // 0..1

  // Plays `clip` from the start, replacing whatever this source plays. Without a clip, or
  // on an inactive or disabled source, nothing plays and the log says why.
  void Play();
  void Stop();
  bool isPlaying() const;

 protected:
  // A source that is switched off or destroyed falls silent.
  void OnDisable() override { Stop(); }
};

}  // namespace engine

#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioBackend.h"

namespace engine {

// Plays audio clips through a backend (the sound device, or a silent recorder).
class AudioSystem {
 public:
  AudioSystem();  // starts with a SilentAudioBackend

  // Replaces the backend; what played on the old one stops with it. None restores a
  // silent backend.
  void set_backend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The backend if it is the silent one, else nullptr.
  SilentAudioBackend* silent();

  // Once per frame, after the tweens: lets the backend's clock follow the frame time.
  void Advance(float dt) { backend_->Advance(dt); }

 private:
  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace engine

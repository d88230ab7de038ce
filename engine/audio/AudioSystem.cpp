/*
 * Fills backend_ at construction and swaps a null replacement for a silent backend, so backend()
 * and Advance dereference it unchecked.
 */
#include "engine/audio/AudioSystem.h"

namespace engine {

AudioSystem::AudioSystem() : backend_(std::make_unique<SilentAudioBackend>()) {}

void AudioSystem::set_backend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

SilentAudioBackend* AudioSystem::silent() {
  return dynamic_cast<SilentAudioBackend*>(backend_.get());
}

}  // namespace engine

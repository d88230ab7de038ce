#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

void AudioSource::Play() {
  if (!clip) {
    engine().log().Print("AudioSource on \"", gameObject().name(), "\" has no clip to play");
    return;
  }
  if (!isActiveAndEnabled() || !gameObject().scene().live()) {
    engine().log().Print("AudioSource on \"", gameObject().name(), "\" is not active; \"",
                         clip->name, "\" not played");
    return;
  }
  engine().audio().backend().Play(this, *clip, volume);
}

void AudioSource::Stop() {
  engine().audio().backend().Stop(this);
}

bool AudioSource::isPlaying() const {
  return engine().audio().backend().IsPlaying(this);
}

}  // namespace engine

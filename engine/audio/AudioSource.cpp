/*
 * Forwards play, stop and state queries to the backend of the host's AudioSystem, with the
 * component's own address as the source key. When the host has no AudioSystem, playing and
 * stopping do nothing and isPlaying is false.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace engine {

void AudioSource::Play() {
  if (!clip) {
    host().log().Print("AudioSource on \"", gameObject().name(), "\" has no clip to play");
    return;
  }
  // Comes after the clip check because this message prints the clip's name.
  if (!isActiveAndEnabled() || !gameObject().scene().live()) {
    host().log().Print("AudioSource on \"", gameObject().name(), "\" is not active; \"", clip->name,
                       "\" not played");
    return;
  }
  if (auto* audio = host().service<AudioSystem>()) audio->backend().Play(this, *clip, volume);
}

void AudioSource::Stop() {
  if (auto* audio = host().service<AudioSystem>()) audio->backend().Stop(this);
}

bool AudioSource::isPlaying() const {
  auto* audio = host().service<AudioSystem>();
  return audio && audio->backend().IsPlaying(this);
}

}  // namespace engine

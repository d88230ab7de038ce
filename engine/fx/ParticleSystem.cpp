/*
 * Advances an effect's clock by each frame's deltaTime while it plays, then stops or wraps it at
 * duration.
 */
#include "engine/fx/ParticleSystem.h"

#include <cmath>

#include "engine/scene/SceneHost.h"

namespace engine {

void ParticleSystem::Play() {
  playing_ = true;
  time_ = 0.0f;
}

void ParticleSystem::Stop() {
  playing_ = false;
  time_ = 0.0f;
}

void ParticleSystem::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleSystem::Update() {
  if (!playing_) return;
  time_ += host().time().deltaTime;
  if (time_ < duration) return;
  if (!loop) {
    time_ = duration > 0.0f ? duration : 0.0f;
    playing_ = false;
  } else {
    // Keeps the overshoot: with a duration of 1, a time of 1.05 carries on from 0.05. fmod by zero
    // would give NaN, so an empty cycle stays at 0.
    time_ = duration > 0.0f ? std::fmod(time_, duration) : 0.0f;
  }
}

}  // namespace engine

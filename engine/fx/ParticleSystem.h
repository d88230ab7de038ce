#pragma once

#include "engine/scene/Component.h"

namespace engine {

// A timed effect. It counts its own time while playing; without `loop` it stops once
// `duration` seconds have passed. Game code waits on `duration` to let an effect finish.
class ParticleSystem : public Behaviour<ParticleSystem> {
 public:
  float duration = 1.0f;  // seconds of one cycle
  bool loop = false;
  bool playOnEnable = true;

  // Starts from time 0, also when already playing.
  void Play();
  // Stops and rewinds to time 0.
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds into the current cycle: duration once a one-shot run has ended.
  float time() const { return time_; }

 protected:
  void OnEnable() override;
  void OnDisable() override { Stop(); }
  void Update() override;

 private:
  bool playing_ = false;
  float time_ = 0.0f;
};

}  // namespace engine

#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// How an effect's particles move.
enum class ParticleStyle {
  Gather,    // drawn in from all around toward the object, again and again (charging)
  Burst,     // a ring of sparks flying out from the object (a landing)
  Confetti,  // colourful pieces bursting up and fluttering down (a congratulation)
};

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

  // What it draws; the renderer reads these, the timing above never does. One-shot effects
  // live `duration`; a looping Gather brings each particle in over one cycle.
  ParticleStyle style = ParticleStyle::Burst;
  std::vector<glm::vec4> colors;  // each particle takes one; empty: the style's own colours
  int count = 24;
  float size = 0.13f;    // world units across one particle
  float speed = 2.2f;    // world units per second at which particles leave the object
  float gravity = 2.5f;  // world units per second squared, downward (Gather ignores it)
  float radius = 0.9f;   // Gather: where particles start; Burst: the ring's starting size

 protected:
  void OnEnable() override;
  void OnDisable() override { Stop(); }
  void Update() override;

 private:
  bool playing_ = false;
  float time_ = 0.0f;
};

}  // namespace engine

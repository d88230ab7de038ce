#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/fx/ParticleSystem.h"

namespace engine {

// One particle as it shows at the effect's current time.
struct Particle {
  glm::vec3 position{0.0f};  // world
  glm::vec4 color{1.0f};     // alpha already faded
  glm::vec2 size{0.0f};      // world units, width and height on screen
  float angle = 0.0f;        // radians, turning the piece about the view direction
  bool round = true;         // a soft dot; false: a crisp confetti piece
};

// Where every particle of an effect is at its current time, as a pure function of that
// time (no state is kept between frames, so effects copied from templates just work).
// `origin` is the effect's world position; `seed` varies one effect from another.
// Appends nothing when the effect is not playing.
void SimulateParticles(const ParticleSystem& system, glm::vec3 origin, uint32_t seed,
                       std::vector<Particle>& out);

}  // namespace engine

/*
 * Computes the position, colour, size and angle of an effect's particles directly from its time.
 * SimulateParticles picks the function for the style, which appends one Particle for each index
 * below count. What differs between particles comes from Hash of the seed, the index and a
 * property number, so the same inputs give the same picture in each frame. Within one style, two
 * properties that share a number would vary together; SphereDirection uses 1 and 2, and ColorOf
 * uses 9.
 */
#include "engine/fx/ParticleMotion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

constexpr std::array<glm::vec4, 2> kGatherColors{glm::vec4(1.0f, 0.9f, 0.55f, 1.0f),
                                                 glm::vec4(1.0f, 0.98f, 0.9f, 1.0f)};
constexpr std::array<glm::vec4, 1> kBurstColors{glm::vec4(1.0f, 1.0f, 0.97f, 1.0f)};
constexpr std::array<glm::vec4, 6> kConfettiColors{
    glm::vec4(0.98f, 0.55f, 0.5f, 1.0f),  glm::vec4(0.99f, 0.8f, 0.35f, 1.0f),
    glm::vec4(0.45f, 0.78f, 0.62f, 1.0f), glm::vec4(0.45f, 0.7f, 0.95f, 1.0f),
    glm::vec4(0.75f, 0.6f, 0.95f, 1.0f),  glm::vec4(1.0f, 0.7f, 0.82f, 1.0f)};

// A repeatable number in [0, 1) for particle `i`, property `k`.
float Hash(uint32_t seed, uint32_t i, uint32_t k) {
  // Unsigned arithmetic wraps by definition, so the result does not depend on the platform.
  // Changing a constant reshuffles the look of existing effects.
  uint32_t h = seed * 0x9E3779B1u ^ (i + 0x7F4A7C15u) * 0x85EBCA77u ^ (k + 1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // Keeps the top 24 bits, which a float holds exactly, and divides by 2 to the 24th, so the
  // largest result stays just below 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

// Picks one entry from the effect's own colours or, if it has none, from the style's list. A pick
// of 0.5 among the six confetti colours gives index 3.
glm::vec4 ColorOf(const ParticleSystem& s, uint32_t seed, uint32_t i) {
  const float pick = Hash(seed, i, 9);
  auto from = [&](const auto& list) {
    const size_t n = std::size(list);
    return list[std::min(n - 1, static_cast<size_t>(pick * static_cast<float>(n)))];
  };
  if (!s.colors.empty()) return from(s.colors);
  switch (s.style) {
    case ParticleStyle::Gather:
      return from(kGatherColors);
    case ParticleStyle::Burst:
      return from(kBurstColors);
    case ParticleStyle::Confetti:
      return from(kConfettiColors);
  }
  return glm::vec4(1.0f);
}

// A uniform height and a uniform angle around the axis spread directions evenly over the sphere.
// The height goes into y, the up axis.
glm::vec3 SphereDirection(uint32_t seed, uint32_t i) {
  const float z = 2.0f * Hash(seed, i, 1) - 1.0f;
  const float a = glm::two_pi<float>() * Hash(seed, i, 2);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), z, r * std::sin(a)};
}

void Gather(const ParticleSystem& s, glm::vec3 origin, uint32_t seed, std::vector<Particle>& out) {
  // The floor keeps a zero duration from dividing by zero below. With four particles the phases
  // start at 0, 0.25, 0.5 and 0.75.
  const float cycle = std::max(s.duration, 1e-3f);
  for (int n = 0; n < s.count; ++n) {
    const auto i = static_cast<uint32_t>(n);
    // Staggered so that particles keep arriving all through the cycle.
    const float t = std::fmod(s.time() / cycle + static_cast<float>(n) / s.count, 1.0f);
    glm::vec3 dir = SphereDirection(seed, i);
    // Maps y to between -0.1 and 0.7, so only a few particles come from slightly below. The vector
    // is no longer of unit length and is normalised before use.
    dir.y = std::abs(dir.y) * 0.8f - 0.1f;  // mostly from above and around, as light gathers
    const float reach = s.radius * (0.75f + 0.25f * Hash(seed, i, 3));
    // Fast at first, then slowing: at t = 0.5 eased is 0.75, so a quarter of the way to the origin
    // is left.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    Particle p;
    p.position = origin + glm::normalize(dir) * reach * (1.0f - eased);
    p.color = ColorOf(s, seed, i);
    // Alpha is zero at both ends of the cycle, which hides the jump from the centre back to the
    // rim.
    p.color.w *= glm::smoothstep(0.0f, 0.25f, t) * (1.0f - glm::smoothstep(0.8f, 1.0f, t));
    p.size = glm::vec2(s.size * (1.0f - 0.5f * t));
    out.push_back(p);
  }
}

void Burst(const ParticleSystem& s, glm::vec3 origin, uint32_t seed, std::vector<Particle>& out) {
  const float life = std::max(s.duration, 1e-3f);
  const float t = std::clamp(s.time() / life, 0.0f, 1.0f);
  const float eased = 1.0f - std::pow(1.0f - t, 3.0f);
  const float seconds = s.time();
  for (int n = 0; n < s.count; ++n) {
    const auto i = static_cast<uint32_t>(n);
    // Each particle gets its own slice of the circle and moves at most 0.6 of a slice within it.
    // With 24 particles that is up to 9 of 15 degrees, so they never swap order.
    const float a = glm::two_pi<float>() * (static_cast<float>(n) + 0.6f * Hash(seed, i, 1)) /
                    static_cast<float>(s.count);
    const glm::vec3 out2(std::cos(a), 0.0f, std::sin(a));
    const float speed = s.speed * (0.7f + 0.6f * Hash(seed, i, 2));
    const float lift = 0.6f * s.speed * Hash(seed, i, 3);
    Particle p;
    // The ring widens with eased time, while the height follows real seconds as a plain throw
    // under gravity. With the default values and a middling hash, the ring grows from 0.36 to 1.35
    // units.
    p.position = origin + out2 * (s.radius * 0.4f + speed * life * 0.45f * eased) +
                 glm::vec3(0.0f, lift * seconds - 0.5f * s.gravity * seconds * seconds, 0.0f);
    p.color = ColorOf(s, seed, i);
    p.color.w *= std::pow(1.0f - t, 1.5f);
    p.size = glm::vec2(s.size * (1.0f - 0.6f * t));
    out.push_back(p);
  }
}

void Confetti(const ParticleSystem& s, glm::vec3 origin, uint32_t seed,
              std::vector<Particle>& out) {
  constexpr float kDrag = 2.2f;  // air slows the pieces until they flutter down slowly
  const float life = std::max(s.duration, 1e-3f);
  const float t = s.time();
  // The integral of exp(-kDrag * t): the distance covered by a unit starting speed under drag. It
  // levels off near 0.45, so the launch soon stops mattering.
  const float decay = (1.0f - std::exp(-kDrag * t)) / kDrag;
  // The steady falling speed at which drag balances gravity: about 1.14 units per second for a
  // gravity of 2.5.
  const glm::vec3 fall(0.0f, -s.gravity / kDrag, 0.0f);
  for (int n = 0; n < s.count; ++n) {
    const auto i = static_cast<uint32_t>(n);
    glm::vec3 dir = SphereDirection(seed, i);
    // Lifts y to between 1.2 and 2.2 while the sideways part is at most 1, so each piece leaves at
    // 50 degrees or steeper.
    dir.y = 1.2f + std::abs(dir.y);
    const glm::vec3 v0 = glm::normalize(dir) * s.speed * (1.4f + 1.2f * Hash(seed, i, 3));
    const float sway = 0.18f * std::sin(5.0f * t + glm::two_pi<float>() * Hash(seed, i, 4));
    Particle p;
    // Closed form of motion with drag: the velocity starts at v0 and settles to fall. The sway is
    // added on top, with its own phase for each piece.
    p.position = origin + fall * t + (v0 - fall) * decay + glm::vec3(sway, 0.0f, -sway);
    p.color = ColorOf(s, seed, i);
    // Pieces stay at full alpha for the first 70 percent of the life, then fade to zero at its
    // end.
    p.color.w *= 1.0f - glm::smoothstep(0.7f * life, life, t);
    // A flat piece turning over: its width swells and shrinks as it flips.
    const float flip =
        std::abs(std::cos(t * (4.0f + 6.0f * Hash(seed, i, 5)) + 3.0f * Hash(seed, i, 6)));
    p.size = glm::vec2(s.size * 1.3f * (0.25f + 0.75f * flip), s.size * 0.8f);
    p.angle = glm::two_pi<float>() * Hash(seed, i, 7) + t * (Hash(seed, i, 8) - 0.5f) * 6.0f;
    p.round = false;
    out.push_back(p);
  }
}

}  // namespace

void SimulateParticles(const ParticleSystem& system, glm::vec3 origin, uint32_t seed,
                       std::vector<Particle>& out) {
  // Stopping at a count of zero or less lets the styles divide by count. A one-shot effect that
  // has run out is no longer playing, so it draws nothing although time() still gives its
  // duration.
  if (!system.isPlaying() || system.count <= 0) return;
  switch (system.style) {
    case ParticleStyle::Gather:
      Gather(system, origin, seed, out);
      break;
    case ParticleStyle::Burst:
      Burst(system, origin, seed, out);
      break;
    case ParticleStyle::Confetti:
      Confetti(system, origin, seed, out);
      break;
  }
}

}  // namespace engine

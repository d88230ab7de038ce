/*
 * Turns simulated particles into quads on the CPU and draws them with one indexed call. Prepare
 * fills upload_ with four world-space vertices per particle and streams them to the GPU; Draw,
 * AddBounds and Fingerprint then read that same list, so they answer for the latest Prepare.
 * Facing the camera is baked into the positions, so Draw needs the view that Prepare was given.
 */
#include "engine/render/ParticleRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/QuadStream.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aRound;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
out float vRound;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vRound = aRound;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Dots glow softly from a bright centre; confetti pieces are crisp little cards.
constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
in float vRound;
out vec4 fragColor;
void main() {
  float alpha;
  if (vRound > 0.5) {
    float r = length(vCorner);
    alpha = (1.0 - smoothstep(0.35, 1.0, r)) * (0.55 + 0.45 * (1.0 - smoothstep(0.0, 0.45, r)));
  } else {
    vec2 edge = 1.0 - abs(vCorner);
    vec2 width = fwidth(vCorner);
    alpha = clamp(min(edge.x / width.x, edge.y / width.y), 0.0, 1.0);
  }
  if (alpha <= 0.003) discard;
  fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

}  // namespace

ParticleRenderer::ParticleRenderer()
    : program_("particles", kVertex, kFragment),
      vertexArray_(MakeVertexArray()),
      vertices_(MakeBuffer()),
      indices_(MakeBuffer()) {
  // Room for the bursts of a landing and a star card at once, so no frame allocates.
  constexpr size_t kQuadsKept = 512;
  particles_.reserve(kQuadsKept);
  upload_.reserve(4 * kQuadsKept);
  glBindVertexArray(vertexArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  // The element buffer binding is stored in the bound vertex array, so this must come after
  // glBindVertexArray; StreamQuads later writes its indices to whichever buffer that array holds.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, round)));
  // The buffers' room too, made now rather than at the first burst: streaming half of it
  // makes room for all of it (the index list goes to the heap only as it is made).
  upload_.resize(4 * kQuadsKept / 2);
  // 1024 vertices are 256 quads, above the starting capacity of 0, so the capacity becomes 512.
  // The clear that follows keeps these blank quads from being drawn.
  StreamQuads(vertices_.get(), quadCapacity_, upload_);
  upload_.clear();
  glBindVertexArray(0);
  viewProjection_ = program_.Uniform("uViewProjection");
}

void ParticleRenderer::Prepare(const std::vector<const ParticleSystem*>& systems,
                               const ViewSetup& view) {
  // Both lists are emptied before the early return below, so a frame without particles leaves no
  // old quads for Draw or Fingerprint to pick up.
  particles_.clear();
  upload_.clear();
  for (const ParticleSystem* s : systems) {
    // The component's address tells one effect from another; it only varies the look.
    const auto seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s) >> 4);
    SimulateParticles(*s, s->transform().position(), seed, particles_);
  }
  if (particles_.empty()) return;

  // The corners run round the quad, so the index pattern 0-1-2, 0-2-3 covers it with two triangles
  // sharing a diagonal.
  constexpr glm::vec2 kCorners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const Particle& p : particles_) {
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    for (const glm::vec2 k : kCorners) {
      // The size is the full side length: with size 2 and a quarter turn, corner (1, 1) gives half
      // (1, 1) and turned (-1, 1). The vertex carries the unturned corner, so the shape the shader
      // cuts out turns with the quad.
      const glm::vec2 half = k * p.size * 0.5f;
      const glm::vec2 turned(half.x * c - half.y * s, half.x * s + half.y * c);
      upload_.push_back({p.position + view.right * turned.x + view.up * turned.y, k, p.color,
                         p.round ? 1.0f : 0.0f});
    }
  }
  glBindVertexArray(vertexArray_.get());
  StreamQuads(vertices_.get(), quadCapacity_, upload_);
  glBindVertexArray(0);
}

void ParticleRenderer::Draw(const ViewSetup& view, RenderStats& stats) {
  if (upload_.empty()) return;
  glBindVertexArray(vertexArray_.get());
  program_.Use();
  const glm::mat4 viewProjection = view.projection * view.view;
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Depth is tested but not written, so overlapping translucent quads blend instead of one cutting
  // a hole in another.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawStreamedQuads(upload_.size());
  ++stats.drawCalls;
  // Depth writes must come back on: the mask also governs glClear, so a later depth clear would
  // otherwise do nothing.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void ParticleRenderer::AddBounds(const ViewSetup& view, ScreenRect& rect) const {
  const glm::mat4 viewProjection = view.projection * view.view;
  for (const Vertex& v : upload_) rect.Add(viewProjection * glm::vec4(v.position, 1.0f));
}

uint64_t ParticleRenderer::Fingerprint(uint64_t seed) const {
  // Vertex holds only floats, so its raw bytes can be hashed; with no quads the seed comes back
  // unchanged.
  return HashBytes(upload_.data(), upload_.size() * sizeof(Vertex), seed);
}

}  // namespace engine

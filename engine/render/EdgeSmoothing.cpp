#include "engine/render/EdgeSmoothing.h"

#include <stdexcept>

namespace engine {

namespace {

constexpr const char* kVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Flat regions (most of the sky and every face) leave after five reads; along an edge the
// blur runs in the edge's direction, and falls back to a shorter one when that overshoots.
constexpr const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uWorld;
uniform vec2 uTexel;
in vec2 vUv;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 m = texture(uWorld, vUv).rgb;
  float lumaM = Luma(m);
  float nw = Luma(texture(uWorld, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
  float ne = Luma(texture(uWorld, vUv + vec2(1.0, -1.0) * uTexel).rgb);
  float sw = Luma(texture(uWorld, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
  float se = Luma(texture(uWorld, vUv + vec2(1.0, 1.0) * uTexel).rgb);
  float lo = min(lumaM, min(min(nw, ne), min(sw, se)));
  float hi = max(lumaM, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.0156, hi * 0.05)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uWorld, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(uWorld, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uWorld, vUv - dir * 0.5).rgb +
                             texture(uWorld, vUv + dir * 0.5).rgb);
  float lumaB = Luma(b);
  fragColor = vec4((lumaB < lo || lumaB > hi) ? a : b, 1.0);
}
)";

}  // namespace

EdgeSmoothing::EdgeSmoothing()
    : program_("edge smoothing", kVertex, kFragment),
      empty_(MakeVertexArray()),
      framebuffer_(MakeFramebuffer()) {
  program_.Use();
  glUniform1i(program_.Uniform("uWorld"), 0);
  texelUniform_ = program_.Uniform("uTexel");
}

void EdgeSmoothing::BeginWorld(glm::ivec2 size) {
  size = glm::max(size, glm::ivec2(1));
  if (size != size_) {
    size_ = size;
    color_ = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, color_.get());
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    depth_ = MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.get());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      throw std::runtime_error("the world's framebuffer is incomplete");
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glViewport(0, 0, size_.x, size_.y);
}

void EdgeSmoothing::Resolve(GLuint target, RenderStats& stats) const {
  // The world's depth is not needed any more: the driver may drop it instead of storing it.
  const GLenum depth = GL_DEPTH_ATTACHMENT;
  glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, size_.x, size_.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  program_.Use();
  glUniform2f(texelUniform_, 1.0f / static_cast<float>(size_.x),
              1.0f / static_cast<float>(size_.y));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_.get());
  glBindSampler(0, 0);
  glBindVertexArray(empty_.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  ++stats.drawCalls;
}

}  // namespace engine

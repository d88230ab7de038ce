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

// Flat regions (most of the sky and every face) leave after five reads. On an edge the pass
// finds which way the edge runs, walks along it to both ends, and blends each pixel with its
// neighbour across the edge by how far it lies from the nearer end: a staircase becomes a
// ramp. A lone pixel that stands out of its neighbourhood is softened too.
constexpr const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uWorld;
uniform vec2 uTexel;
in vec2 vUv;
out vec4 fragColor;
float Luma(vec2 uv) { return dot(texture(uWorld, uv).rgb, vec3(0.299, 0.587, 0.114)); }
const float kSteps[8] = float[](1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 4.0, 8.0);
void main() {
  vec3 centre = texture(uWorld, vUv).rgb;
  float c = dot(centre, vec3(0.299, 0.587, 0.114));
  float d = Luma(vUv + vec2(0.0, -uTexel.y));
  float u = Luma(vUv + vec2(0.0, uTexel.y));
  float l = Luma(vUv + vec2(-uTexel.x, 0.0));
  float r = Luma(vUv + vec2(uTexel.x, 0.0));
  float lo = min(c, min(min(d, u), min(l, r)));
  float hi = max(c, max(max(d, u), max(l, r)));
  float range = hi - lo;
  if (range < max(0.0312, hi * 0.063)) {
    fragColor = vec4(centre, 1.0);
    return;
  }
  float dl = Luma(vUv - uTexel);
  float ur = Luma(vUv + uTexel);
  float ul = Luma(vUv + vec2(-uTexel.x, uTexel.y));
  float dr = Luma(vUv + vec2(uTexel.x, -uTexel.y));
  float horizontal = abs(-2.0 * l + ul + dl) + 2.0 * abs(-2.0 * c + u + d) + abs(-2.0 * r + ur + dr);
  float vertical = abs(-2.0 * u + ul + ur) + 2.0 * abs(-2.0 * c + l + r) + abs(-2.0 * d + dl + dr);
  bool isHorizontal = horizontal >= vertical;
  float luma1 = isHorizontal ? d : l;
  float luma2 = isHorizontal ? u : r;
  float gradient1 = luma1 - c;
  float gradient2 = luma2 - c;
  bool steepest1 = abs(gradient1) >= abs(gradient2);
  float gradientScaled = 0.25 * max(abs(gradient1), abs(gradient2));
  float stepLength = isHorizontal ? uTexel.y : uTexel.x;
  float average;
  if (steepest1) {
    stepLength = -stepLength;
    average = 0.5 * (luma1 + c);
  } else {
    average = 0.5 * (luma2 + c);
  }
  vec2 along = isHorizontal ? vec2(uTexel.x, 0.0) : vec2(0.0, uTexel.y);
  vec2 onEdge = vUv + (isHorizontal ? vec2(0.0, stepLength * 0.5) : vec2(stepLength * 0.5, 0.0));
  vec2 uv1 = onEdge - along;
  vec2 uv2 = onEdge + along;
  float end1 = Luma(uv1) - average;
  float end2 = Luma(uv2) - average;
  bool done1 = abs(end1) >= gradientScaled;
  bool done2 = abs(end2) >= gradientScaled;
  for (int i = 0; i < 8 && !(done1 && done2); ++i) {
    if (!done1) {
      uv1 -= along * kSteps[i];
      end1 = Luma(uv1) - average;
      done1 = abs(end1) >= gradientScaled;
    }
    if (!done2) {
      uv2 += along * kSteps[i];
      end2 = Luma(uv2) - average;
      done2 = abs(end2) >= gradientScaled;
    }
  }
  float distance1 = isHorizontal ? vUv.x - uv1.x : vUv.y - uv1.y;
  float distance2 = isHorizontal ? uv2.x - vUv.x : uv2.y - vUv.y;
  bool nearer1 = distance1 < distance2;
  float nearest = min(distance1, distance2);
  float offset = -nearest / (distance1 + distance2) + 0.5;
  bool centreDarker = c < average;
  bool rightWay = ((nearer1 ? end1 : end2) < 0.0) != centreDarker;
  offset = rightWay ? offset : 0.0;
  float neighbourhood = (2.0 * (u + d + l + r) + ul + ur + dl + dr) / 12.0;
  float lone = clamp(abs(neighbourhood - c) / range, 0.0, 1.0);
  lone = (-2.0 * lone + 3.0) * lone * lone;
  offset = max(offset, lone * lone * 0.75);
  vec2 at = vUv + (isHorizontal ? vec2(0.0, offset * stepLength) : vec2(offset * stepLength, 0.0));
  fragColor = vec4(texture(uWorld, at).rgb, 1.0);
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

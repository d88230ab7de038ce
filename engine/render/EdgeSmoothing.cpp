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

// Where the contrast among a pixel's diagonal neighbours is low, the pixel stays as it is;
// along an edge it is blurred in the edge's direction. The neighbours are read as whole texels
// (the cheap read); only the two blurring taps filter.
constexpr const char* kSmooth = R"(#version 300 es
precision highp float;
uniform sampler2D uWorld;
uniform vec2 uTexel;
in vec2 vUv;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 top = textureSize(uWorld, 0) - 1;
  vec3 m = texelFetch(uWorld, p, 0).rgb;
  float lumaM = Luma(m);
  float nw = Luma(texelFetch(uWorld, clamp(p + ivec2(-1, -1), ivec2(0), top), 0).rgb);
  float ne = Luma(texelFetch(uWorld, clamp(p + ivec2(1, -1), ivec2(0), top), 0).rgb);
  float sw = Luma(texelFetch(uWorld, clamp(p + ivec2(-1, 1), ivec2(0), top), 0).rgb);
  float se = Luma(texelFetch(uWorld, clamp(p + ivec2(1, 1), ivec2(0), top), 0).rgb);
  float lo = min(lumaM, min(min(nw, ne), min(sw, se)));
  float hi = max(lumaM, max(max(nw, ne), max(sw, se)));
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 blurred = 0.5 * (texture(uWorld, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                        texture(uWorld, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  fragColor = vec4(hi - lo < max(0.0156, hi * 0.05) ? m : blurred, 1.0);
}
)";

constexpr const char* kCopy = R"(#version 300 es
precision highp float;
uniform sampler2D uWorld;
out vec4 fragColor;
void main() { fragColor = vec4(texelFetch(uWorld, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }
)";

}  // namespace

EdgeSmoothing::EdgeSmoothing()
    : smooth_("edge smoothing", kVertex, kSmooth),
      copy_("picture copy", kVertex, kCopy),
      empty_(MakeVertexArray()),
      framebuffer_(MakeFramebuffer()) {
  for (const ShaderProgram* program : {&smooth_, &copy_}) {
    program->Use();
    glUniform1i(program->Uniform("uWorld"), 0);
  }
  texelUniform_ = smooth_.Uniform("uTexel");
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  GLfloat lineWidths[2] = {1.0f, 1.0f};
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lineWidths);
  canMark_ = stencilBits > 0 && lineWidths[1] >= kMarkWidth;
  marks_ = canMark_;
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
    // The stencil tells the world where shadows can fall.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depth_.get());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      throw std::runtime_error("the world's framebuffer is incomplete");
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glViewport(0, 0, size_.x, size_.y);
}

void EdgeSmoothing::EndWorld() const {
  // The world's depth and stencil are not needed any more: the driver may drop them instead of
  // storing them. Said while the world's picture is still bound, so it costs no switch.
  const GLenum depth = GL_DEPTH_STENCIL_ATTACHMENT;
  glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
}

bool EdgeSmoothing::BeginMarks(GLuint target) const {
  if (!marks_) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, size_.x, size_.y);
  glStencilMask(0xff);
  glClearStencil(0);
  glClearDepthf(1.0f);
  glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 0xff);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glLineWidth(kMarkWidth);
  return true;
}

void EdgeSmoothing::DrawOver(const ShaderProgram& program, GLint texel) const {
  program.Use();
  if (texel >= 0) {
    glUniform2f(texel, 1.0f / static_cast<float>(size_.x), 1.0f / static_cast<float>(size_.y));
  }
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void EdgeSmoothing::Resolve(GLuint target, RenderStats& stats) const {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, size_.x, size_.y);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glLineWidth(1.0f);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_.get());
  glBindSampler(0, 0);
  glBindVertexArray(empty_.get());
  if (marks_) {
    // The stencil holds the marks the world drew since BeginMarks.
    glStencilMask(0x00);
    glStencilFunc(GL_NOTEQUAL, 1, 0xff);
    DrawOver(copy_, -1);
    glStencilFunc(GL_EQUAL, 1, 0xff);
    DrawOver(smooth_, texelUniform_);
    glStencilMask(0xff);
    glDisable(GL_STENCIL_TEST);
    stats.drawCalls += 2;
  } else {
    DrawOver(smooth_, texelUniform_);
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

}  // namespace engine

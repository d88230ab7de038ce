#include "engine/render/EdgeSmoothing.h"

#include "engine/render/StencilBits.h"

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

}  // namespace

EdgeSmoothing::EdgeSmoothing()
    : smooth_("edge smoothing", kVertex, kSmooth), empty_(MakeVertexArray()) {
  smooth_.Use();
  glUniform1i(smooth_.Uniform("uWorld"), 0);
  texelUniform_ = smooth_.Uniform("uTexel");
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  GLfloat lineWidths[2] = {1.0f, 1.0f};
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lineWidths);
  canMark_ = stencilBits > 0 && lineWidths[1] >= kMarkWidth;
  marks_ = canMark_;
}

bool EdgeSmoothing::BeginMarks() const {
  if (!marks_) return false;
  // The world cleared the stencil as it began; the marks take a bit of their own.
  glStencilMask(kEdgeMarkBit);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, kEdgeMarkBit, kEdgeMarkBit);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glLineWidth(kMarkWidth);
  return true;
}

void EdgeSmoothing::Resolve(glm::ivec2 size, glm::ivec4 region, RenderStats& stats) {
  size = glm::max(size, glm::ivec2(1));
  if (!marks_) region = glm::ivec4(0, 0, size);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glLineWidth(1.0f);
  if (region.z > 0 && region.w > 0) {
    if (size != size_) {
      size_ = size;
      // Colour only: the screen may keep no alpha to copy.
      copy_ = MakeTexture();
      glBindTexture(GL_TEXTURE_2D, copy_.get());
      glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGB8, size.x, size.y);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, copy_.get());
    glBindSampler(0, 0);
    // Only the region is read: the smoothing reads no further than kReach past the marks.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, region.x, region.y, region.x, region.y, region.z,
                        region.w);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x, region.y, region.z, region.w);
    if (marks_) {
      // The stencil holds the marks the world drew since BeginMarks.
      glStencilMask(0x00);
      glStencilFunc(GL_EQUAL, kEdgeMarkBit, kEdgeMarkBit);
    }
    smooth_.Use();
    glUniform2f(texelUniform_, 1.0f / static_cast<float>(size.x),
                1.0f / static_cast<float>(size.y));
    glBindVertexArray(empty_.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    ++stats.drawCalls;
  }
  glStencilMask(0xff);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
}

}  // namespace engine

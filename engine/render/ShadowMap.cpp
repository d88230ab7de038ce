/*
 * Owns a depth texture drawn from the light and computes the matrices that place it over the
 * scene. For each redraw, a light view is made first, then BeginPass selects and clears the
 * target; Bind later offers the same texture to shaders through two samplers, and Unbind takes it
 * off again. FitLightView does the fitting, with MakeLightView as its case without casters, and
 * both get their axes from LightRotation. Caster bounds passed in must be measured with that same
 * rotation, or the cut lands in the wrong place.
 */
#include "engine/render/ShadowMap.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ShadowMap::ShadowMap(int resolution)
    : resolution_(resolution),
      depth_(MakeTexture()),
      framebuffer_(MakeFramebuffer()),
      compare_(MakeSampler()),
      raw_(MakeSampler()) {
  // Two samplers over one texture let the same texels be read in two ways without a copy.
  for (GLuint sampler : {compare_.get(), raw_.get()}) {
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glSamplerParameteri(compare_.get(), GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(compare_.get(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A lookup yields 1 where the reference depth is at most the stored one: 0.4 against 0.5 is lit,
  // 0.6 is in shadow. With linear filtering the hardware blends the results of neighbouring
  // comparisons.
  glSamplerParameteri(compare_.get(), GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glSamplerParameteri(compare_.get(), GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // Depth is not filterable as a plain texture in OpenGL ES: the raw view samples the nearest.
  glSamplerParameteri(raw_.get(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(raw_.get(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(raw_.get(), GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glBindTexture(GL_TEXTURE_2D, depth_.get());
  // Sixteen bits step a sixty-thousandth of the light's depth range (well under the bias
  // against acne) and halve what each redraw clears and each lookup reads.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, resolution, resolution, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // The default minifying filter expects mipmaps, and this texture has a single level; without
  // this it would be incomplete when read without a sampler.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.get(), 0);
  // There is no colour attachment, so colour drawing and reading are both switched off.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  // The check looks at the bound framebuffer, so it comes before the unbinding, which in turn
  // comes before the throw.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    throw std::runtime_error("the shadow map's framebuffer is incomplete");
  }
}

// The two units must differ, or the raw sampler replaces the comparing one. Unit 0 is left active.
void ShadowMap::Bind(GLuint compareUnit, GLuint depthUnit) const {
  glActiveTexture(GL_TEXTURE0 + compareUnit);
  glBindTexture(GL_TEXTURE_2D, depth_.get());
  glBindSampler(compareUnit, compare_.get());
  glActiveTexture(GL_TEXTURE0 + depthUnit);
  glBindTexture(GL_TEXTURE_2D, depth_.get());
  glBindSampler(depthUnit, raw_.get());
  glActiveTexture(GL_TEXTURE0);
}

void ShadowMap::Unbind(GLuint compareUnit, GLuint depthUnit) {
  for (GLuint unit : {compareUnit, depthUnit}) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindSampler(unit, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

void ShadowMap::BeginPass(glm::ivec4 region) const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  // The viewport spans the whole map even for a small region, so a partial redraw lands on the
  // same texels as a full one.
  glViewport(0, 0, resolution_, resolution_);
  const bool whole = region == glm::ivec4(0, 0, resolution_, resolution_);
  if (whole) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x, region.y, region.z, region.w);
  }
  // glClear obeys the scissor, so the scissor is set first. It also obeys the depth mask: depth
  // writes must be on when this is called.
  glClear(GL_DEPTH_BUFFER_BIT);
}

// The direction must not be zero. Within about 8 degrees of vertical, the y axis would be nearly
// parallel to the view and give no stable sideways axis, so z serves as up. The eye sits one unit
// behind the origin, which shifts only z.
glm::mat4 LightRotation(glm::vec3 lightDirection) {
  const glm::vec3 dir = glm::normalize(lightDirection);
  const glm::vec3 up =
      std::abs(dir.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  return glm::lookAt(glm::vec3(0.0f) - dir, glm::vec3(0.0f), up);
}

LightView MakeLightView(glm::vec3 lightDirection, glm::vec3 focus, float halfWidth,
                        int resolution) {
  const float inf = std::numeric_limits<float>::infinity();
  // Inverted bounds make the cut in FitLightView empty, so the full square remains.
  return FitLightView(lightDirection, focus, halfWidth, resolution, glm::vec2(inf),
                      glm::vec2(-inf));
}

LightView FitLightView(glm::vec3 lightDirection, glm::vec3 focus, float halfWidth, int resolution,
                       glm::vec2 castersMin, glm::vec2 castersMax) {
  const glm::mat4 view = LightRotation(lightDirection);
  // Near and far lie this far before and behind the focus, so casters farther along the light are
  // clipped.
  const float depth = halfWidth * 3.0f;
  const float squareTexel = 2.0f * halfWidth / static_cast<float>(resolution);
  const glm::vec3 f = glm::vec3(view * glm::vec4(focus, 1.0f));
  glm::vec2 lo = glm::vec2(f) - halfWidth;
  glm::vec2 hi = glm::vec2(f) + halfWidth;
  // A margin for the soft edge's reach around the outermost caster.
  const float margin = 4.0f * squareTexel;
  const glm::vec2 cutLo = glm::max(lo, castersMin - margin);
  const glm::vec2 cutHi = glm::min(hi, castersMax + margin);
  if (cutLo.x < cutHi.x && cutLo.y < cutHi.y) {
    const float step = halfWidth / 4.0f;
    const glm::vec2 centre = (cutLo + cutHi) * 0.5f;
    // Rounded up to whole steps and capped at the square. With halfWidth 16 the step is 4, so a
    // cut 9.3 wide becomes 12. Each axis is sized alone, so texels need not be square.
    const glm::vec2 size = glm::min(glm::ceil((cutHi - cutLo) / step) * step, hi - lo);
    lo = centre - size * 0.5f;
    hi = centre + size * 0.5f;
  }
  // Snap to the texel grid so shadow edges stay still while the camera glides.
  const glm::vec2 size = hi - lo;
  const glm::vec2 texel = size / static_cast<float>(resolution);
  // With a size of 32 over 1024 texels, a texel is 0.03125 and a lower edge of 5.03 moves to 5.0.
  // The upper edge follows from the size, so snapping never changes the texel.
  lo = glm::floor(lo / texel) * texel;
  hi = lo + size;
  // The view looks down negative z, so the distance to the focus is -f.z.
  const glm::mat4 projection = glm::ortho(lo.x, hi.x, lo.y, hi.y, -f.z - depth, -f.z + depth);
  return {projection * view, 2.0f * depth, size};
}

}  // namespace engine

#include "engine/render/ShadowMap.h"

#include <cmath>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ShadowMap::ShadowMap(int resolution)
    : resolution_(resolution),
      depth_(MakeTexture()),
      framebuffer_(MakeFramebuffer()),
      compare_(MakeSampler()),
      raw_(MakeSampler()) {
  for (GLuint sampler : {compare_.get(), raw_.get()}) {
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glSamplerParameteri(compare_.get(), GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(compare_.get(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(compare_.get(), GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glSamplerParameteri(compare_.get(), GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // Depth is not filterable as a plain texture in OpenGL ES: the raw view samples the nearest.
  glSamplerParameteri(raw_.get(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(raw_.get(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(raw_.get(), GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glBindTexture(GL_TEXTURE_2D, depth_.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.get(), 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    throw std::runtime_error("the shadow map's framebuffer is incomplete");
  }
}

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

void ShadowMap::BeginPass() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glViewport(0, 0, resolution_, resolution_);
  glClear(GL_DEPTH_BUFFER_BIT);
}

LightView MakeLightView(glm::vec3 lightDirection, glm::vec3 focus, float halfWidth,
                        int resolution) {
  const glm::vec3 dir = glm::normalize(lightDirection);
  const glm::vec3 up =
      std::abs(dir.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  const float depth = halfWidth * 3.0f;
  const glm::mat4 view = glm::lookAt(glm::vec3(0.0f) - dir, glm::vec3(0.0f), up);
  // Snap the focus in light space to the texel grid, then move the eye back along the light.
  const float texel = 2.0f * halfWidth / static_cast<float>(resolution);
  glm::vec3 f = glm::vec3(view * glm::vec4(focus, 1.0f));
  f.x = std::floor(f.x / texel) * texel;
  f.y = std::floor(f.y / texel) * texel;
  const glm::mat4 projection = glm::ortho(f.x - halfWidth, f.x + halfWidth, f.y - halfWidth,
                                          f.y + halfWidth, -f.z - depth, -f.z + depth);
  return {projection * view, 2.0f * depth};
}

}  // namespace engine

#pragma once

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

// Smooth edges for the 3D world at a fraction of the cost of multisampling: the world is drawn
// into a picture of its own, then copied to the screen by one pass that blurs along the edges
// it finds from the contrast of neighbouring pixels (FXAA's way). The UI is drawn afterwards,
// straight to the screen: its shapes and glyphs smooth their own edges.
class EdgeSmoothing {
 public:
  EdgeSmoothing();

  // Binds the world's picture as the render target, made anew when the size changed.
  void BeginWorld(glm::ivec2 size);
  // Draws the smoothed picture into `target` (a framebuffer name; 0 is the window).
  void Resolve(GLuint target, RenderStats& stats) const;

 private:
  ShaderProgram program_;
  GLint texelUniform_ = -1;
  GlVertexArray empty_;
  GlTexture color_;
  GlRenderbuffer depth_;
  GlFramebuffer framebuffer_;
  glm::ivec2 size_{0};
};

}  // namespace engine

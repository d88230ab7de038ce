#pragma once

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

// Smooth edges for the 3D world at a fraction of the cost of multisampling: the world is drawn
// into a picture of its own, then copied to the screen, blurred along the edges it finds from
// the contrast of neighbouring pixels (FXAA's way). Where the screen has a stencil and lines
// can be drawn wide, the world first marks the pixels near its shapes' edges (BeginMarks), and
// only those pay for the search; the rest is a plain copy. The UI is drawn afterwards, straight
// to the screen: its shapes and glyphs smooth their own edges.
class EdgeSmoothing {
 public:
  // Reads what the bound window framebuffer offers, so build it with the context current.
  EdgeSmoothing();
  // Binds the world's picture as the render target, made anew when the size changed.
  void BeginWorld(glm::ivec2 size);
  // Ends the world's drawing: its depth and stencil may be dropped.
  void EndWorld() const;
  // Binds `target` (a framebuffer name; 0 is the window) for the world to mark its edges in,
  // with colour writes off and the mark width set. Answers false, binding nothing, when the
  // marks are not used: then the whole picture is searched for edges.
  bool BeginMarks(GLuint target) const;
  // Width in pixels of the marked lines: half of it each side of an edge covers the pixels
  // whose neighbours straddle it; the lines reach half of it past their ends, for the corners.
  static constexpr float kMarkWidth = 3.0f;
  // Draws the smoothed picture into `target`.
  void Resolve(GLuint target, RenderStats& stats) const;
  // Whether only the marked pixels are smoothed: where the screen allows it, unless turned off
  // (the whole picture is then searched, the slower way to the same picture).
  bool marksEdges() const { return marks_; }
  void set_marksEdges(bool on) { marks_ = on && canMark_; }

 private:
  void DrawOver(const ShaderProgram& program, GLint texel) const;

  ShaderProgram smooth_;
  ShaderProgram copy_;
  GLint texelUniform_ = -1;
  bool canMark_ = false;
  bool marks_ = false;
  GlVertexArray empty_;
  GlTexture color_;
  GlRenderbuffer depth_;
  GlFramebuffer framebuffer_;
  glm::ivec2 size_{0};
};

}  // namespace engine

#pragma once

#include <glm/glm.hpp>

#include "engine/render/GlHandle.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

// Smooth edges for the 3D world at a fraction of the cost of multisampling: the world is drawn
// straight into its target (the screen, or a picture of its own size); then the part of it
// around the shapes' edges is copied aside, and the pixels along an edge are blurred in the
// edge's direction from that copy, found from the contrast of neighbouring pixels (FXAA's way).
// Where the target has a stencil and lines can be drawn wide, the world first marks the pixels
// near its shapes' edges (BeginMarks), and only those pay for the search; the rest of the
// picture is left as the world drew it. The UI is drawn afterwards: its shapes and glyphs
// smooth their own edges.
class EdgeSmoothing {
 public:
  // Reads what the bound window framebuffer offers, so build it with the context current.
  EdgeSmoothing();
  // Sets the bound target up for the world to mark its edges in its stencil (cleared as the
  // world began, see StencilBits.h), with colour
  // writes and the depth test off and the mark width set. Answers false, changing nothing,
  // when the marks are not used: then the whole picture is searched for edges.
  bool BeginMarks() const;
  // Width in pixels of the marked lines: half of it each side of an edge covers the pixels
  // whose neighbours straddle it; the lines reach half of it past their ends, for the corners.
  static constexpr float kMarkWidth = 3.0f;
  // How many pixels past the marked lines the smoothing reads: the marks' half width and
  // reach past their ends, the neighbours and the blurring taps, and a pixel of rounding.
  static constexpr int kReach = 8;
  // Smooths the picture of `size` pixels in the bound target. With marks, only within `region`
  // (x, y, width, height in pixels: where the marks were drawn, kReach wider); without, all of it.
  void Resolve(glm::ivec2 size, glm::ivec4 region, RenderStats& stats);
  // Whether only the marked pixels are smoothed: where the target allows it, unless turned off
  // (the whole picture is then searched, the slower way to the same picture).
  bool marksEdges() const { return marks_; }
  void set_marksEdges(bool on) { marks_ = on && canMark_; }

 private:
  ShaderProgram smooth_;
  GLint texelUniform_ = -1;
  bool canMark_ = false;
  bool marks_ = false;
  GlVertexArray empty_;
  GlTexture copy_;  // what is smoothed, as the world drew it
  glm::ivec2 size_{0};
};

}  // namespace engine

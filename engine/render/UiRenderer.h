#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/FontLibrary.h"
#include "engine/render/GlHandle.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UiShader.h"

namespace engine {

class Engine;
class GameObject;
class Image;
class Log;
class Text;
class UiSystem;

// The UI over the 3D world: every active canvas, depth first in tree order, gathered into one
// vertex buffer of quads and drawn in one call (sprites are shader shapes and every glyph
// lives in one atlas, so nothing forces a second call).
class UiRenderer {
 public:
  UiRenderer();

  // Lays every visible element out into quads and uploads them with any new glyphs.
  void Prepare(Engine& engine, glm::ivec2 viewport);
  // Draws what Prepare uploaded, over the bound framebuffer.
  void Draw(glm::ivec2 viewport, RenderStats& stats);
  // Fingerprint of the quads the last Prepare uploaded.
  uint64_t Fingerprint(uint64_t seed) const;

 private:
  struct Vertex {
    glm::vec2 position;  // canvas units
    glm::vec2 local;     // from the rectangle's centre, canvas units; atlas uv for glyphs
    glm::vec2 half;      // the rectangle's half size
    glm::vec4 color;
    glm::vec2 params;  // shape, corner radius (for a sprite: its first row, its part count)
  };
  struct SpriteRows {
    int first = 0;
    int count = 0;
  };

  void Visit(const GameObject& object);
  void AddImage(const Image& image, glm::vec2 min, glm::vec2 max, glm::vec2 scale, float alpha);
  void AddText(const Text& text, glm::vec2 min, glm::vec2 max, glm::vec2 scale, float alpha);
  void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 localMin, glm::vec2 localMax, glm::vec2 half,
               glm::vec4 color, UiShape shape, float radius);
  // Builds the shape table again when sprites were registered since it was last built.
  void TakeSprites(const UiSystem& ui, Log& log);

  ShaderProgram program_;
  std::unique_ptr<FontLibrary> fonts_;
  GlyphAtlas atlas_;
  TextLayout layout_;
  GlVertexArray vertexArray_;
  GlBuffer vertices_;
  GlBuffer indices_;
  size_t quadCapacity_ = 0;
  std::vector<Vertex> upload_;
  float pixelsPerUnit_ = 1.0f;
  glm::vec2 canvasSize_{0.0f};
  GLint canvasSizeUniform_ = -1;
  const UiSystem* sprites_ = nullptr;  // the sprite names of the frame being drawn
  // The registered sprites' parts, a row each, and where each sprite's rows are.
  GlBuffer shapeTable_;
  std::vector<SpriteRows> spriteRows_;
  uint64_t spritesVersion_ = 0;
};

}  // namespace engine

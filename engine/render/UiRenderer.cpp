/*
 * Turns the active canvases into one list of quads each frame and draws that list over the bound
 * framebuffer. Prepare refreshes the sprite table if needed, walks each canvas's objects and
 * appends four vertices per visible image or glyph to upload_, then sends glyphs and vertices to
 * the GPU. Draw must follow Prepare, since it reuses the upload_ size, canvas size and buffers
 * left there. Depth testing is off, so the order of upload_ alone decides what covers what.
 */
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/render/QuadStream.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The fonts are opened before the atlas that rasterises from them.
std::unique_ptr<FontLibrary> OpenFonts() {
  return std::make_unique<FontLibrary>();
}

}  // namespace

// Members are built in the order the class declares them, so fonts_ must stay declared ahead of
// atlas_ and layout_, which are built from *fonts_.
UiRenderer::UiRenderer()
    : program_("ui", kUiVertexShader, kUiFragmentShader),
      fonts_(OpenFonts()),
      atlas_(*fonts_),
      layout_(*fonts_),
      vertexArray_(MakeVertexArray()),
      vertices_(MakeBuffer()),
      indices_(MakeBuffer()) {
  // Room for a busy screen's quads from the start, so a frame with more never allocates.
  upload_.reserve(4 * 1024);
  glBindVertexArray(vertexArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  // The element buffer binding is stored in the vertex array, so it has to be made while
  // vertexArray_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
  const GLsizei stride = sizeof(Vertex);
  // An entry's index is its attribute location in kUiVertexShader. A new Vertex field needs an
  // entry here, a higher loop count and a matching input in the shader.
  const std::pair<GLint, size_t> attributes[] = {{2, offsetof(Vertex, position)},
                                                 {2, offsetof(Vertex, local)},
                                                 {2, offsetof(Vertex, half)},
                                                 {4, offsetof(Vertex, color)},
                                                 {2, offsetof(Vertex, params)}};
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attributes[i].first, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(attributes[i].second));
  }
  glBindVertexArray(0);
  program_.Use();
  // Texture unit 0 and block binding 0 are the ones Draw binds the atlas and shapeTable_ to;
  // change them together.
  glUniform1i(program_.Uniform("uAtlas"), 0);
  glUniformBlockBinding(program_.id(), glGetUniformBlockIndex(program_.id(), "Shapes"), 0);
  canvasSizeUniform_ = program_.Uniform("uCanvasSize");
}

// Appends the corners in order around the rectangle, starting at min. half, color and params are
// the same on all four, which the shader relies on for its flat inputs.
void UiRenderer::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 localMin, glm::vec2 localMax,
                         glm::vec2 half, glm::vec4 color, UiShape shape, float radius) {
  const glm::vec2 params(static_cast<float>(shape), radius);
  upload_.push_back({min, localMin, half, color, params});
  upload_.push_back({{max.x, min.y}, {localMax.x, localMin.y}, half, color, params});
  upload_.push_back({max, localMax, half, color, params});
  upload_.push_back({{min.x, max.y}, {localMin.x, localMax.y}, half, color, params});
}

void UiRenderer::AddImage(const Image& image, glm::vec2 min, glm::vec2 max, glm::vec2 scale,
                          float alpha) {
  glm::vec4 color = image.color;
  color.w *= alpha;
  if (color.w <= 0.0f) return;
  const glm::vec2 half = (max - min) * 0.5f;
  if (half.x <= 0.0f || half.y <= 0.0f) return;
  glm::vec2 localMax = half;
  if (image.filled) {
    // Filled left to right: the quad is cut, the shape inside keeps its full-size coordinates.
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    max.x = min.x + (max.x - min.x) * fill;
    // With a width of 200 and a fill of 0.25, half.x is 100, the quad ends 50 units from its left
    // edge and local x runs from -100 to -50. The cut is therefore straight, while the left
    // corners keep their rounding.
    localMax.x = -half.x + 2.0f * half.x * fill;
  }
  // An index that is negative or past spriteRows_ falls through to the plain rectangle below. For
  // a sprite with first 12 and count 3, the shape is 14 and the radius slot carries 3, so the
  // shader reads rows 12 to 14.
  const int sprite = sprites_->SpriteIndex(image.sprite);
  if (sprite >= 0 && static_cast<size_t>(sprite) < spriteRows_.size()) {
    const SpriteRows& rows = spriteRows_[sprite];
    AddQuad(min, max, -half, localMax, half, color,
            UiShape(static_cast<int>(UiShape::FirstSprite) + rows.first),
            static_cast<float>(rows.count));
    return;
  }
  // Local coordinates already include the transform's scale, so the radius must be scaled too; the
  // smaller axis is used because one radius serves both.
  const float radius = image.cornerRadius * std::min(scale.x, scale.y);
  AddQuad(min, max, -half, localMax, half, color, UiShape::Rectangle, radius);
}

void UiRenderer::TakeSprites(const UiSystem& ui, Log& log) {
  // The check on shapeTable_ forces a build on the first call, even when the version equals the
  // initial spritesVersion_.
  if (shapeTable_.get() && ui.spritesVersion() == spritesVersion_) return;
  spritesVersion_ = ui.spritesVersion();
  spriteRows_.clear();
  std::vector<glm::vec4> texels;
  for (const SpriteShape& sprite : ui.sprites()) {
    const int first = static_cast<int>(texels.size()) / kShapeTexels;
    for (const ShapePart& part : sprite.parts()) {
      const auto row = EncodePart(part);
      texels.insert(texels.end(), row.begin(), row.end());
    }
    const int count = static_cast<int>(sprite.parts().size());
    // With 200 rows, a sprite of 8 parts starting at row 195 keeps 5, and one starting at row 205
    // keeps none. It still gets an entry, so that spriteRows_ stays in step with ui.sprites(), and
    // a count of 0 draws nothing.
    const int fits = std::clamp(kShapeTableRows - first, 0, count);
    if (fits < count) {
      log.Warn("ui: the sprites have more than ", kShapeTableRows,
               " parts; the rest are not drawn");
    }
    spriteRows_.push_back({first, fits});
  }
  // The block is always bound whole; rows past the sprites stay unread.
  texels.resize(static_cast<size_t>(kShapeTableRows) * kShapeTexels, glm::vec4(0.0f));
  if (!shapeTable_.get()) shapeTable_ = MakeBuffer();
  glBindBuffer(GL_UNIFORM_BUFFER, shapeTable_.get());
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(texels.size() * sizeof(glm::vec4)),
               texels.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void UiRenderer::AddText(const Text& text, glm::vec2 min, glm::vec2 max, glm::vec2 scale,
                         float alpha) {
  glm::vec4 color = text.color;
  color.w *= alpha;
  if (color.w <= 0.0f || text.text.empty() || text.fontSize <= 0.0f) return;
  // Layout works in unscaled units and the pens are scaled afterwards: a box 400 wide at scale 2
  // is laid out as 200, so scaling a label doesn't change its line breaks. The caller keeps scale
  // above zero for this division.
  const glm::vec2 box = (max - min) / scale;
  const TextBlock& block = layout_.Layout({.text = text.text,
                                           .fontSize = text.fontSize,
                                           .bold = text.bold,
                                           .anchor = text.alignment,
                                           .box = box});
  // Glyphs are rasterised at the label's size on screen; a scaled label (growing in, say)
  // stretches them instead of filling the atlas with every size it passes through.
  const int pixelSize = static_cast<int>(std::lround(text.fontSize * pixelsPerUnit_));
  const float unitsPerPixel = 1.0f / pixelsPerUnit_;
  for (const LaidGlyph& g : block.glyphs) {
    const AtlasGlyph* atlas = atlas_.Find(g.face, g.glyph, pixelSize);
    // Glyphs without a width need no quad; the pens come from the layout, so skipping one moves
    // nothing else.
    if (!atlas || atlas->size.x <= 0.0f) continue;
    // Pens snap to whole pixels so unscaled text stays crisp.
    const glm::vec2 pen = glm::round((min + g.pen * scale) * pixelsPerUnit_) * unitsPerPixel;
    const glm::vec2 topLeft =
        pen + glm::vec2(atlas->bearing.x, atlas->bearing.y) * unitsPerPixel * scale;
    const glm::vec2 size = atlas->size * unitsPerPixel * scale;
    const glm::vec2 quadMin(topLeft.x, topLeft.y - size.y);
    const glm::vec2 quadMax(topLeft.x + size.x, topLeft.y);
    // The v coordinates are swapped because y points up on the canvas: the quad's lower edge takes
    // uvMax.y. The half size and radius are fillers that the shader's glyph branch doesn't read.
    AddQuad(quadMin, quadMax, {atlas->uvMin.x, atlas->uvMax.y}, {atlas->uvMax.x, atlas->uvMin.y},
            glm::vec2(1.0f), color, UiShape::Glyph, 0.0f);
  }
}

// Appends an object before its children, and its image before its text, so children blend over
// parents. An inactive object hides its whole subtree, while one without a RectTransform only
// draws nothing itself.
void UiRenderer::Visit(const GameObject& object) {
  if (!object.activeSelf()) return;
  const float alpha = EffectiveAlpha(object);
  // Nothing below a fully faded group can show.
  if (alpha <= 0.0f) return;
  if (const auto* rect = object.GetComponent<RectTransform>()) {
    glm::vec2 min, max;
    rect->GetWorldCorners(min, max);
    const glm::vec2 size = rect->rectSize();
    // A rect 100 units wide whose world corners lie 150 apart has scale 1.5. An axis without size
    // gets 1 instead of a division by zero.
    const glm::vec2 scale(size.x > 0.0f ? (max.x - min.x) / size.x : 1.0f,
                          size.y > 0.0f ? (max.y - min.y) / size.y : 1.0f);
    if (const auto* image = object.GetComponent<Image>(); image && image->enabled()) {
      AddImage(*image, min, max, scale, alpha);
    }
    if (const auto* text = object.GetComponent<Text>(); text && text->enabled()) {
      AddText(*text, min, max, glm::max(scale, glm::vec2(1e-4f)), alpha);
    }
  }
  for (const Transform* child : object.transform().children()) Visit(child->gameObject());
}

void UiRenderer::Prepare(Engine& engine, glm::ivec2 viewport) {
  // AddImage reads both sprites_ and spriteRows_, so these two steps must come before the walk.
  sprites_ = &engine.ui();
  TakeSprites(engine.ui(), engine.log());
  // Cleared ahead of the early return, so that a canvas without area leaves Draw nothing to draw
  // instead of the previous frame's quads.
  upload_.clear();
  canvasSize_ = engine.ui().canvasSize();
  if (canvasSize_.x <= 0.0f || canvasSize_.y <= 0.0f) return;
  // Taken from the width alone: a viewport of 1920 over a canvas of 1280 gives 1.5 pixels per
  // unit.
  pixelsPerUnit_ = static_cast<float>(viewport.x) / canvasSize_.x;
  atlas_.BeginFrame();
  for (const Canvas* canvas : engine.ui().laidOutCanvases()) {
    if (!canvas->isActiveAndEnabled() || canvas->gameObject().destroyPending()) continue;
    Visit(canvas->gameObject());
  }
  if (upload_.empty()) return;
  // Comes after the walk, because AddText is what requests the frame's glyphs from the atlas.
  atlas_.Upload();
  glBindVertexArray(vertexArray_.get());
  StreamQuads(vertices_.get(), quadCapacity_, upload_);
  glBindVertexArray(0);
}

void UiRenderer::Draw(glm::ivec2 viewport, RenderStats& stats) {
  if (upload_.empty()) return;
  glBindVertexArray(vertexArray_.get());
  glViewport(0, 0, viewport.x, viewport.y);
  program_.Use();
  glUniform2f(canvasSizeUniform_, canvasSize_.x, canvasSize_.y);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_.texture());
  // The atlas filters by its own settings, whatever sampler an earlier pass left on the unit.
  glBindSampler(0, 0);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, shapeTable_.get());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that it accumulates as coverage: 0.5 over an opaque 1.0 gives 0.5
  // + 1.0 * 0.5 = 1.0, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawStreamedQuads(upload_.size());
  ++stats.drawCalls;
  // Blending and depth writes are put back, but depth testing and face culling stay off for
  // whatever is drawn next.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Hashes the raw vertex bytes, so the result covers neither the atlas's pixels nor the canvas
// size.
uint64_t UiRenderer::Fingerprint(uint64_t seed) const {
  return HashBytes(upload_.data(), upload_.size() * sizeof(Vertex), seed);
}

}  // namespace engine

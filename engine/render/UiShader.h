#pragma once

#include <array>

#include <glm/vec4.hpp>

#include "engine/ui/SpriteShape.h"

namespace engine {

// What one UI quad shows, as the shader numbers it (the quad's first parameter).
enum class UiShape : int {
  Rectangle = 0,  // a plain rectangle, rounded by the corner radius (the second parameter)
  Glyph = 1,      // a glyph from the atlas
  // From here on, a sprite whose parts start at row (shape - FirstSprite) of the shape table;
  // the second parameter counts its parts.
  FirstSprite = 2,
};

// The shape table the shader reads its sprites from: one row per part, of this many vectors,
// in one uniform block (16 KiB, what every device offers); parts past its rows are not drawn.
inline constexpr int kShapeTexels = 5;
inline constexpr int kShapeTableRows = 200;
// A part as a row of the table: kind, mode, shade, opacity; outline, count, rounding; then
// the part's twelve numbers.
std::array<glm::vec4, kShapeTexels> EncodePart(const ShapePart& part);

// Sources of the UI pass's shaders.
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;

}  // namespace engine

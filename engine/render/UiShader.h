#pragma once

#include <optional>

#include "engine/ui/SpriteShape.h"

namespace engine {

// What one UI quad shows, as the shader numbers it.
enum class UiShape : int {
  Rectangle = 0,    // a plain rectangle, rounded by the image's corner radius
  Glyph = 1,        // a glyph from the atlas
  FirstSprite = 2,  // then each SpriteShape in its order
};

// The quad shape of an image's sprite: none draws the plain rectangle.
constexpr UiShape QuadShape(std::optional<SpriteShape> sprite) {
  return sprite ? UiShape(static_cast<int>(UiShape::FirstSprite) + static_cast<int>(*sprite))
                : UiShape::Rectangle;
}

// Sources of the UI pass's shaders.
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;

}  // namespace engine

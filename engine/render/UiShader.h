#pragma once

#include <string>
#include <string_view>

namespace engine {

// What one UI quad shows. Sprites are drawn by signed distance functions in the UI shader,
// so they stay crisp at every size; all of them take their colour from the image's tint.
enum class UiShape : int {
  Rectangle = 0,  // a plain rectangle, rounded by the image's corner radius
  Glyph = 1,      // a glyph from the atlas
  Star,
  StarEmpty,
  Coin,
  Diamond,
  SoundOn,
  SoundOff,
  Settings,
  Leaderboard,
  Back,
  Play,
  Smile,
  Circle,
};

// The shape drawn for an image's sprite name; an unknown name draws the plain rectangle.
UiShape SpriteShape(std::string_view sprite);

// Sources of the UI pass's shaders.
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;

}  // namespace engine

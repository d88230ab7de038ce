#pragma once

namespace engine {

// The pictures the UI can show on an image. The renderer draws each from signed distances, so
// they stay crisp at every size and take their colour from the image's tint. The game gives
// them the sprite names its screens use (UiSystem::RegisterSprite).
enum class SpriteShape : int {
  Star,
  StarOutline,
  RimmedDisc,  // a coin face: a disc inside a raised rim
  Gem,         // a cut stone seen from the side
  SpeakerOn,
  SpeakerOff,
  Gear,
  Bars,       // three rising bars
  ArrowBack,  // pointing left
  Triangle,   // pointing right
  Smile,
  Circle,
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

union SDL_Event;

namespace engine {

class Input;
class UiSystem;

// Feeds window events into the input queue, pointer positions in canvas units. The left mouse
// button and the first finger on the screen drive the primary pointer; a touch that SDL also
// reports as mouse events counts once. The Space key is the pointer too, pressed at a point
// no UI element covers, so the keyboard plays but never clicks a button. Esc and the phone's
// back key are the back event.
class PointerRouter {
 public:
  // Answers whether the event was for the pointer or the back event. `ui` maps window units
  // to canvas units and finds the free point for Space; `windowSize` is in screen units.
  bool Handle(const SDL_Event& event, Input& input, const UiSystem& ui, glm::ivec2 windowSize);

 private:
  std::optional<int64_t> finger_;            // the touch that drives the primary pointer
  std::optional<glm::vec2> spacePressedAt_;  // canvas units, while Space holds the pointer
};

}  // namespace engine

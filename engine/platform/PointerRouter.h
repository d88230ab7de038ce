#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

union SDL_Event;

namespace engine {

class Engine;

// Feeds window events into the engine's pointer queue, in canvas units. The left mouse
// button and the first finger on the screen drive the primary pointer; a touch that SDL also
// reports as mouse events counts once. The Space key is the pointer too, pressed at a point
// no UI element covers, so the keyboard plays but never clicks a button.
class PointerRouter {
 public:
  // Answers whether the event was for the pointer. `windowSize` is in screen units.
  bool Handle(const SDL_Event& event, Engine& engine, glm::ivec2 windowSize);

 private:
  std::optional<int64_t> finger_;            // the touch that drives the primary pointer
  std::optional<glm::vec2> spacePressedAt_;  // canvas units, while Space holds the pointer
};

}  // namespace engine

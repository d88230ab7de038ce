#pragma once

union SDL_Event;

namespace engine {
class Engine;
}

namespace tessaro::app {

// Enter (without Alt, which toggles fullscreen), M and the arrows; a loss of the window's focus. Esc and
// the phone's back key reach the game as the engine's back event. Leaves every event to the
// window and the pointer as well.
void HandleGameKeys(const SDL_Event& event, engine::Engine& engine);

}  // namespace tessaro::app

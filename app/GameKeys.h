#pragma once

union SDL_Event;

namespace engine {
class Engine;
}

namespace tessaro::app {

// Esc and the phone's back key, Enter (without Alt, which toggles fullscreen) and M; a loss of
// the window's focus. Leaves the event to the window and the pointer as well.
void HandleGameKeys(const SDL_Event& event, engine::Engine& engine);

}  // namespace tessaro::app

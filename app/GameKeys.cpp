/*
 * Translates SDL window and keyboard events into the game's desktop key presses, and passes on a
 * loss of focus; it keeps no state between events.
 */
#include "app/GameKeys.h"

#include <SDL2/SDL.h>

#include "game/flow/DesktopKeys.h"

namespace tessaro::app {

void HandleGameKeys(const SDL_Event& event, engine::Engine& engine) {
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    OnFocusLost(engine);
    return;
  }
  // A held key keeps sending key-down events marked as repeats; without this test one long press
  // would act many times.
  if (event.type != SDL_KEYDOWN || event.key.repeat) return;
  switch (event.key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if ((event.key.keysym.mod & KMOD_ALT) == 0) PressDesktopKey(engine, DesktopKey::Main);
      break;
    case SDLK_m:
      PressDesktopKey(engine, DesktopKey::Sound);
      break;
    case SDLK_UP:
    case SDLK_LEFT:
      PressDesktopKey(engine, DesktopKey::Previous);
      break;
    case SDLK_DOWN:
    case SDLK_RIGHT:
      PressDesktopKey(engine, DesktopKey::Next);
      break;
    default:
      break;
  }
}

}  // namespace tessaro::app

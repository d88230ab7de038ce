/*
 * Turns SDL mouse, touch and key events into pointer and back events queued on Input, with
 * positions passed through UiSystem::ScreenToCanvas first. State lasts between calls only for
 * touch and Space: each remembers what it pressed, so that a later release is queued only if its
 * press was. Mouse buttons are passed on as they come. Events that are not handled here return
 * false.
 */
#include "engine/platform/PointerRouter.h"

#include <SDL2/SDL.h>

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// SDL's buttons as the engine counts them: 0 left (primary), 1 right, 2 middle.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

bool IsBackKey(SDL_Scancode key) {
  return key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_AC_BACK;
}

}  // namespace

bool PointerRouter::Handle(const SDL_Event& event, Input& input, const UiSystem& ui,
                           glm::ivec2 windowSize) {
  // Fractional finger positions are scaled by this: 0.5 across a window 540 wide becomes 270.
  const glm::vec2 window(windowSize);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger events have it
      const int button = ButtonIndex(event.button.button);
      if (button < 0) return false;
      input.set_keyboardLikely(true);
      const glm::vec2 at = ui.ScreenToCanvas({event.button.x, event.button.y});
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        input.QueuePointerDown(at, button);
      } else {
        input.QueuePointerUp(at, button);
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      input.QueuePointerMove(ui.ScreenToCanvas({event.motion.x, event.motion.y}));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Finger positions run 0..1 across the window.
      const glm::vec2 at = ui.ScreenToCanvas(glm::vec2(event.tfinger.x, event.tfinger.y) * window);
      const int64_t id = event.tfinger.fingerId;
      if (event.type == SDL_FINGERDOWN) {
        input.set_keyboardLikely(false);
        if (finger_) return true;  // later fingers are not the pointer
        finger_ = id;
        input.QueuePointerDown(at);
      } else if (finger_ == id) {
        if (event.type == SDL_FINGERUP) {
          // A finger still resting on the screen does not take over. If 5 drives the pointer and 7
          // lands later, lifting 5 leaves finger_ empty, which equals no id, so 7 is ignored until
          // it lands anew.
          finger_.reset();
          input.QueuePointerUp(at);
        } else {
          input.QueuePointerMove(at);
        }
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A phone's back key is no keyboard.
      if (event.type == SDL_KEYDOWN && event.key.keysym.scancode != SDL_SCANCODE_AC_BACK) {
        input.set_keyboardLikely(true);
      }
      if (IsBackKey(event.key.keysym.scancode)) {
        // Held keys repeat; only a fresh press goes back.
        if (event.type == SDL_KEYDOWN && !event.key.repeat) input.QueueBack();
        return true;
      }
      if (event.key.keysym.sym != SDLK_SPACE) return false;
      if (event.key.repeat) return true;
      if (event.type == SDL_KEYDOWN) {
        if (spacePressedAt_) return true;
        // With no free point this stays empty, and the release then queues nothing.
        spacePressedAt_ = ui.FindFreePoint();
        if (spacePressedAt_) input.QueuePointerDown(*spacePressedAt_);
      } else if (spacePressedAt_) {
        // The release goes to the remembered point, since a new search could answer another one if
        // the UI changed meanwhile.
        input.QueuePointerUp(*spacePressedAt_);
        spacePressedAt_.reset();
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace engine

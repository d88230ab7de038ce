#pragma once

#include <string>

#include <glm/glm.hpp>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowDesc {
  std::string title{};  // the application's name
  int width = 540;    // portrait, in screen units
  int height = 960;
  // An on-screen window cannot be made smaller than this: the screens are laid out to fit it.
  // 0 sets no minimum (a page's canvas takes whatever shape the page has).
  int minWidth = 360;
  int minHeight = 640;
  // Drawn without a display (EGL through SDL's offscreen driver), for pictures and tests.
  bool offscreen = false;
};

// The game's window with its OpenGL ES 3.0 context, current on the calling thread from
// construction on. Construction throws std::runtime_error when no window or context can be had.
class Window {
 public:
  explicit Window(const WindowDesc& desc = {});
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // Window-level handling of one event: close, resize, F11 and Alt+Enter for full screen.
  // Answers whether the event was one of those.
  bool HandleEvent(const SDL_Event& event);
  bool closeRequested() const { return closeRequested_; }

  void SwapBuffers();
  // Whether the swap waits for the display's refresh; without it the caller paces itself.
  bool vsync() const { return vsync_; }
  // Refreshes a second of the display the window is on; 0 when the platform does not say.
  int refreshRate() const;
  void ToggleFullscreen();

  glm::ivec2 size() const;          // screen units, the space of mouse and touch positions
  glm::ivec2 drawableSize() const;  // pixels (larger than size() on HiDPI screens)

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool offscreen_ = false;
  bool closeRequested_ = false;
  bool vsync_ = false;
};

}  // namespace engine

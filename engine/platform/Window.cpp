#include "engine/platform/Window.h"

#include <stdexcept>

#include <SDL2/SDL.h>

namespace engine {

namespace {

std::runtime_error SdlError(const std::string& what) {
  return std::runtime_error(what + ": " + SDL_GetError());
}

}  // namespace

Window::Window(const WindowDesc& desc) : offscreen_(desc.offscreen) {
  if (offscreen_) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw SdlError("cannot start the video system");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The world is drawn straight onto the screen. The stencil tells it where shadows can fall,
  // then marks where its edges are, so only those pixels pay for smoothing.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (offscreen_) flags = SDL_WINDOW_OPENGL;
  // No multisampling: the renderer smooths the world's edges itself, for a fraction of the
  // cost, and the UI's shapes smooth their own.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             desc.width, desc.height, flags);
  if (window_) {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
  }
  if (!window_) {
    const auto error = SdlError("cannot open a window with an OpenGL ES 3.0 context");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw error;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // Off screen the picture is exactly the size asked for.
  if (!offscreen_ && desc.minWidth > 0 && desc.minHeight > 0) {
    SDL_SetWindowMinimumSize(window_, desc.minWidth, desc.minHeight);
  }
  // Adaptive vsync where the driver has it, plain vsync otherwise.
  if (!offscreen_) {
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  }
}

Window::~Window() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
      return true;
    case SDL_KEYDOWN: {
      if (event.key.repeat) return false;
      const SDL_Keycode key = event.key.keysym.sym;
      const bool altEnter =
          (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT) != 0;
      if (key != SDLK_F11 && !altEnter) return false;
      ToggleFullscreen();
      return true;
    }
    default:
      return false;
  }
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
}

void Window::ToggleFullscreen() {
  if (offscreen_) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int Window::refreshRate() const {
  SDL_DisplayMode mode{};
  if (offscreen_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
  return mode.refresh_rate;
}

glm::ivec2 Window::size() const {
  glm::ivec2 s;
  SDL_GetWindowSize(window_, &s.x, &s.y);
  return s;
}

glm::ivec2 Window::drawableSize() const {
  glm::ivec2 s;
  SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
  return s;
}

}  // namespace engine

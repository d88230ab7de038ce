#pragma once

#include <optional>

#include <glm/glm.hpp>

namespace engine {

class Engine;
class GameObject;

// A pointer and a back key for tests and bots. They go through the same event queue as the
// window, so a press shows in the frame after the call, exactly as a finger would.
class ScriptedPointer {
 public:
  explicit ScriptedPointer(Engine& engine) : engine_(&engine) {}

  // Puts the pointer down at `pos` (canvas units); while it is already held it only moves.
  void Press(glm::vec2 pos);
  // Lifts the pointer where it is; nothing when it is not held.
  void Release();
  bool held() const { return held_; }

  // Down and up in one frame over the centre of the object's rectangle (a button). A held
  // pointer is lifted first. Throws std::invalid_argument for an object without a RectTransform.
  void Tap(GameObject& uiObject);

  // The back event (Esc, the phone's back key), seen in the next frame.
  void Back();

  // A point in canvas units that no UI element covers (for play input), preferring the
  // middle of the screen; nullopt when the UI covers every point tried.
  std::optional<glm::vec2> FindFreePoint() const;

 private:
  Engine* engine_;
  bool held_ = false;
  glm::vec2 position_{0.0f};
};

}  // namespace engine

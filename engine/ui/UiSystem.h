#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"

namespace engine {

class Button;
class Canvas;
class Engine;
class GameObject;

// The UI event system and layout of the live scenes' canvases (the active scene's, then
// the persistent scene's). Draw order is each canvas's tree depth first, canvases in that
// order; what is drawn later lies on top and takes a hit first.
// Every canvas of the game shares one reference width, so pointer positions in canvas
// units mean the same place on all of them.
class UiSystem {
 public:
  explicit UiSystem(Engine& engine) : engine_(&engine) {}

  // Frame step 4, before the components' Update: a button is clicked when the primary
  // pointer goes down over it and comes up over it again while it is interactable.
  void DispatchPointer();
  // Frame step 8: keeps each root canvas centred on the screen, then every enabled
  // horizontal layout group places its children.
  void Layout();

  // Every element at a point that takes hits (an enabled Text or Image with raycastTarget on
  // an active object with a RectTransform, not under a canvas group that stops hits),
  // topmost first.
  std::vector<GameObject*> RaycastAll(glm::vec2 canvasPos) const;
  bool IsPointerOverUI() const;

  // An element that takes hits, with its bounds in canvas units.
  struct HitTarget {
    GameObject* object;
    glm::vec2 min;
    glm::vec2 max;
    // Edges count as inside.
    bool Contains(glm::vec2 p) const {
      return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
  };
  // Every element that takes hits, in draw order (bottom first).
  std::vector<HitTarget> HitTargets() const;
  // The canvases on root objects of the live scenes, in draw order, active or not.
  std::vector<Canvas*> canvases() const;

  // The window's size in pixels (default 540 x 960). A size that is not positive (a
  // minimised window) is ignored. Elements keep their anchored positions across a change,
  // so what is anchored to an edge stays at that edge.
  void set_screenSize(int width, int height);
  glm::ivec2 screenSize() const { return screen_; }
  // The size of the first root canvas (or of a default one when there is none).
  glm::vec2 canvasSize() const;
  // A window pixel (origin top-left, y down) in canvas units (origin bottom-left, y up).
  glm::vec2 ScreenToCanvas(glm::vec2 pixel) const;

 private:
  // The first enabled button at or above the topmost element at a point.
  Button* ButtonAt(glm::vec2 canvasPos) const;

  Engine* engine_;
  glm::ivec2 screen_{540, 960};
  Ref<Button> pressed_;  // the button the primary pointer went down on, until it comes up
};

}  // namespace engine

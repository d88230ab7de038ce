#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/ui/SpriteShape.h"

namespace engine {

class Button;
class Canvas;
class GameObject;
class Input;
class SceneHost;

// The UI event system and layout of the live scenes' canvases (the active scene's, then
// the persistent scene's). Draw order is each canvas's tree depth first, canvases in that
// order; what is drawn later lies on top and takes a hit first.
// Every canvas of the game shares one reference width, so pointer positions in canvas
// units mean the same place on all of them.
class UiSystem {
 public:
  static constexpr glm::ivec2 kDefaultScreenSize{540, 960};

  // Reads the pointer from `input` and the canvases of the host's live scenes.
  UiSystem(SceneHost& host, const Input& input) : host_(&host), input_(&input) {}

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
  // The first of RaycastAll's hits (the topmost element), or none, without making the list.
  GameObject* RaycastTop(glm::vec2 canvasPos) const;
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
  // The same list as of the last Layout (frame step 8), kept between frames so drawing reads
  // it without building it again. Valid until the next Layout or scene change.
  const std::vector<Canvas*>& laidOutCanvases() const { return laidOut_; }

  // The window's size in pixels (default 540 x 960). A size that is not positive (a
  // minimised window) is ignored. Elements keep their anchored positions across a change,
  // so what is anchored to an edge stays at that edge.
  void set_screenSize(int width, int height);
  glm::ivec2 screenSize() const { return screen_; }
  // The size of the first root canvas (or of a default one when there is none).
  glm::vec2 canvasSize() const;
  // A window pixel (origin top-left, y down) in canvas units (origin bottom-left, y up).
  glm::vec2 ScreenToCanvas(glm::vec2 pixel) const;

  // A point in canvas units that no UI element covers (for play input), preferring the
  // middle of the screen; nullopt when the UI covers every point tried.
  std::optional<glm::vec2> FindFreePoint() const;

  // Sprite names: an image whose sprite is `name` shows `shape`. A later registration of the
  // same name replaces the earlier one.
  void RegisterSprite(std::string name, SpriteShape shape);
  // The shape of a sprite name; none for "" and for a name never registered (the image is
  // then a plain rectangle).
  const SpriteShape* FindSprite(std::string_view name) const;
  // The place of a sprite name in sprites(), or -1 where FindSprite finds none.
  int SpriteIndex(std::string_view name) const;
  const std::vector<SpriteShape>& sprites() const { return spriteShapes_; }
  // Goes up with every registration, so a renderer knows when to take the shapes again.
  uint64_t spritesVersion() const { return spritesVersion_; }

 private:
  // The first enabled button at or above the topmost element at a point.
  Button* ButtonAt(glm::vec2 canvasPos) const;

  SceneHost* host_;
  const Input* input_;
  glm::ivec2 screen_ = kDefaultScreenSize;
  std::map<std::string, int, std::less<>> spriteIndex_;
  std::vector<SpriteShape> spriteShapes_;
  uint64_t spritesVersion_ = 0;
  Ref<Button> pressed_;  // the button the primary pointer went down on, until it comes up
  std::vector<Canvas*> laidOut_;
  // Appends the root canvases of the live scenes to `out`, in draw order.
  void FindCanvases(std::vector<Canvas*>& out) const;
  // The first root canvas, found without building a list.
  Canvas* FirstCanvas() const;
  // Hands every element that takes hits to `visit`, canvas after canvas in draw order,
  // stopping after a canvas once `done()` is true.
  template <class Visit, class Done>
  void WalkCanvases(Visit& visit, Done done) const;
  // FindFreePoint's candidates, nearest the middle first, for a canvas of freePointsFor_; and
  // the hit targets of its last call. Kept so that finding a point builds nothing.
  mutable std::vector<glm::vec2> freePoints_;
  mutable glm::vec2 freePointsFor_{0.0f};
  mutable std::vector<HitTarget> targets_;
  static constexpr size_t kTargetRoom = 256;
};

}  // namespace engine

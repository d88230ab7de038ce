/*
 * Answers which UI element lies under a point, turns pointer presses into button clicks, places
 * canvases on the screen and keeps the sprites registered by name. Hit queries share one walk:
 * WalkCanvases picks the enabled root canvases and WalkHitTargets goes down each tree, handing
 * elements to a callback bottom first, so the last one that contains a point is the topmost.
 * DispatchPointer builds on that through ButtonAt and remembers the pressed button between frames.
 * Layout and set_screenSize place the roots before they touch anything below them.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <utility>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Candidate points of FindFreePoint: the centres of a grid this fine over the canvas.
constexpr int kGridColumns = 18;
// With the columns this gives 18 x 32 = 576 candidates; on a 1080 x 1920 canvas each cell is 60 x
// 60 units.
constexpr int kGridRows = 32;

// Walks a canvas tree in draw order, handing each element that takes hits to `visit`.
// World matrices and parent sizes are carried down, so each object is looked at once.
template <class Visit>
void WalkHitTargets(GameObject& object, const glm::mat4& parentWorld, glm::vec2 parentSize,
                    Visit& visit) {
  // Returning before the recursion drops the whole subtree, so an active child of an inactive
  // object takes no hits.
  if (!object.activeSelf()) return;
  bool blocked = false;
  // One enabled group that lets hits through is enough to stop this object and its subtree; a
  // disabled group has no say.
  object.ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
    blocked = blocked || (group.enabled() && !group.blocksRaycasts);
  });
  if (blocked) return;  // nothing below takes hits
  const auto* canvas = object.GetComponent<Canvas>();
  const auto* rect = object.GetComponent<RectTransform>();
  const glm::mat4 world = parentWorld * object.transform().localMatrix();
  const LocalRect local = MakeLocalRect(canvas, rect, parentSize);
  // An object without a RectTransform is never a target itself, but its children are still walked
  // below.
  if (rect) {
    bool takesHits = false;
    object.ForEachComponent<Text>(
        [&](const Text& text) { takesHits = takesHits || (text.enabled() && text.raycastTarget); });
    object.ForEachComponent<Image>([&](const Image& image) {
      takesHits = takesHits || (image.enabled() && image.raycastTarget);
    });
    if (takesHits) {
      UiSystem::HitTarget target{&object, {}, {}};
      WorldBounds(world, local, target.min, target.max);
      // The parent is visited before its children, and siblings in child order. Callers that keep
      // the last hit as the topmost rely on this.
      visit(target);
    }
  }
  for (Transform* child : object.transform().children()) {
    WalkHitTargets(child->gameObject(), world, local.size, visit);
  }
}

// Goes from the top down: an object's own groups arrange before the groups nested in its children.
// An inactive object leaves its whole subtree as it was.
void ArrangeGroups(GameObject& object) {
  if (!object.activeSelf()) return;
  object.ForEachComponent<HorizontalLayoutGroup>([](HorizontalLayoutGroup& group) {
    if (group.enabled()) group.Arrange();
  });
  for (Transform* child : object.transform().children()) ArrangeGroups(child->gameObject());
}

// Inactive objects are collected too, so a hidden panel also keeps its anchored position when the
// screen size changes.
void CollectRects(GameObject& object, std::vector<std::pair<RectTransform*, glm::vec2>>& out) {
  for (RectTransform* rect : object.GetComponents<RectTransform>()) {
    out.emplace_back(rect, rect->anchoredPosition());
  }
  for (Transform* child : object.transform().children()) CollectRects(child->gameObject(), out);
}

}  // namespace

// Neither the active nor the enabled state is checked here; a caller that cares must test it, as
// WalkCanvases does.
void UiSystem::FindCanvases(std::vector<Canvas*>& out) const {
  for (Scene* scene : host_->liveScenes()) {
    for (const auto& object : scene->objects()) {
      if (object->transform().parent()) continue;
      if (auto* canvas = object->GetComponent<Canvas>()) out.push_back(canvas);
    }
  }
}

// Must keep the same order and root test as FindCanvases, so that it returns the first entry of
// canvases().
Canvas* UiSystem::FirstCanvas() const {
  for (Scene* scene : host_->liveScenes()) {
    for (const auto& object : scene->objects()) {
      if (object->transform().parent()) continue;
      if (auto* canvas = object->GetComponent<Canvas>()) return canvas;
    }
  }
  return nullptr;
}

std::vector<Canvas*> UiSystem::canvases() const {
  std::vector<Canvas*> found;
  FindCanvases(found);
  return found;
}

std::vector<UiSystem::HitTarget> UiSystem::HitTargets() const {
  std::vector<HitTarget> targets;
  auto collect = [&](const HitTarget& t) { targets.push_back(t); };
  WalkCanvases(collect, [] { return false; });
  return targets;
}

std::vector<GameObject*> UiSystem::RaycastAll(glm::vec2 canvasPos) const {
  std::vector<GameObject*> hits;
  auto collect = [&](const HitTarget& t) {
    if (t.Contains(canvasPos)) hits.push_back(t.object);
  };
  WalkCanvases(collect, [] { return false; });
  std::reverse(hits.begin(), hits.end());
  return hits;
}

GameObject* UiSystem::RaycastTop(glm::vec2 canvasPos) const {
  GameObject* top = nullptr;
  auto keepLast = [&](const HitTarget& t) {
    if (t.Contains(canvasPos)) top = t.object;
  };
  WalkCanvases(keepLast, [] { return false; });
  return top;
}

// The mouse position is compared with the target bounds as it is, so it has to be in canvas units.
// The walk can stop only between canvases; within one, the rest of the tree is still visited.
bool UiSystem::IsPointerOverUI() const {
  // Asked every frame the pointer is held: walks the canvases without building any list.
  const glm::vec2 at = input_->mousePosition();
  bool over = false;
  auto check = [&](const HitTarget& t) { over = over || t.Contains(at); };
  WalkCanvases(check, [&] { return over; });
  return over;
}

template <class Visit, class Done>
void UiSystem::WalkCanvases(Visit& visit, Done done) const {
  for (Scene* scene : host_->liveScenes()) {
    for (const auto& object : scene->objects()) {
      if (object->transform().parent()) continue;
      const auto* canvas = object->GetComponent<Canvas>();
      if (!canvas || !canvas->enabled()) continue;
      WalkHitTargets(*object, glm::mat4(1.0f), glm::vec2(0.0f), visit);
      if (done()) return;
    }
  }
}

// Only the topmost element counts: a label on a button leads up to that button, while an element
// outside it that covers it hides it. Disabled buttons are passed over and the climb goes on, but
// a button that is not interactable is still returned, as DispatchPointer tests that at release.
Button* UiSystem::ButtonAt(glm::vec2 canvasPos) const {
  // The topmost hit is the last one walked; no list of hits is built for a tap.
  GameObject* top = nullptr;
  auto last = [&](const HitTarget& t) {
    if (t.Contains(canvasPos)) top = t.object;
  };
  WalkCanvases(last, [] { return false; });
  if (!top) return nullptr;
  Button* found = nullptr;
  for (Transform* t = &top->transform(); t && !found; t = t->parent()) {
    t->gameObject().ForEachComponent<Button>([&](Button& button) {
      if (!found && button.isActiveAndEnabled()) found = &button;
    });
  }
  return found;
}

void UiSystem::DispatchPointer() {
  for (const PointerEvent& e : input_->frameEvents()) {
    if (e.button != 0) continue;
    if (e.kind == PointerEvent::Kind::Down) {
      pressed_ = ButtonAt(e.position);
    } else if (e.kind == PointerEvent::Kind::Up) {
      Button* button = pressed_.get();
      // Cleared before Click runs and whether or not a click follows, so a release anywhere ends
      // the press.
      pressed_.reset();
      // The null test has to come first: ButtonAt also returns null over empty space, and the two
      // nulls would compare equal.
      if (button && ButtonAt(e.position) == button && button->IsInteractable()) button->Click();
    }
  }
}

void UiSystem::Layout() {
  laidOut_.clear();
  FindCanvases(laidOut_);
  for (Canvas* canvas : laidOut_) {
    canvas->PlaceRoot();
    ArrangeGroups(canvas->gameObject());
  }
}

// The anchored positions are read while the old size still holds and written back once the roots
// are placed for the new one. Both passes use the same list of roots.
void UiSystem::set_screenSize(int width, int height) {
  if (width <= 0 || height <= 0 || glm::ivec2(width, height) == screen_) return;
  std::vector<std::pair<RectTransform*, glm::vec2>> anchored;
  const std::vector<Canvas*> roots = canvases();
  for (Canvas* canvas : roots) {
    // The root itself is placed by its canvas, not by anchors.
    for (Transform* child : canvas->transform().children()) {
      CollectRects(child->gameObject(), anchored);
    }
  }
  screen_ = {width, height};
  for (Canvas* canvas : roots) canvas->PlaceRoot();
  for (auto& [rect, position] : anchored) rect->set_anchoredPosition(position);
}

glm::vec2 UiSystem::canvasSize() const {
  const Canvas* first = FirstCanvas();
  return first ? first->size() : Canvas::SizeFor(Canvas::kDefaultReferenceResolution, screen_);
}

glm::vec2 UiSystem::ScreenToCanvas(glm::vec2 pixel) const {
  const glm::vec2 canvas = canvasSize();
  // One scale serves both axes. For a 1080 x 1920 canvas on a 540 x 960 screen it is 2, so pixel
  // (100, 200) becomes (200, 1520). The width is never zero, because set_screenSize ignores such
  // sizes.
  const float unitsPerPixel = canvas.x / static_cast<float>(screen_.x);
  return {pixel.x * unitsPerPixel, canvas.y - pixel.y * unitsPerPixel};
}

std::optional<glm::vec2> UiSystem::FindFreePoint() const {
  const glm::vec2 canvas = canvasSize();
  // The empty test makes the first call build the grid whatever size the canvas has.
  if (canvas != freePointsFor_ || freePoints_.empty()) {
    // The same grid every time for a canvas of this size: ordered once, not every press.
    freePointsFor_ = canvas;
    freePoints_.clear();
    freePoints_.reserve(kGridColumns * kGridRows);
    const glm::vec2 cell = canvas / glm::vec2(kGridColumns, kGridRows);
    for (int row = 0; row < kGridRows; ++row) {
      for (int column = 0; column < kGridColumns; ++column) {
        freePoints_.push_back((glm::vec2(column, row) + 0.5f) * cell);
      }
    }
    const glm::vec2 middle = canvas * 0.5f;
    // Ties keep the grid's order, row by row (as a stable sort would, without its buffer).
    std::sort(freePoints_.begin(), freePoints_.end(), [&](glm::vec2 a, glm::vec2 b) {
      const float da = glm::distance(a, middle);
      const float db = glm::distance(b, middle);
      if (da != db) return da < db;
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
  }
  // Unlike the grid, the targets are gathered afresh on each call, since elements may have moved
  // or been hidden since the last one.
  targets_.clear();
  // Room for more targets than any screen shows at once, so a screen with more buttons than
  // those before it is walked without growing the list.
  targets_.reserve(kTargetRoom);
  auto collect = [&](const HitTarget& t) { targets_.push_back(t); };
  WalkCanvases(collect, [] { return false; });
  for (glm::vec2 p : freePoints_) {
    const bool covered = std::any_of(targets_.begin(), targets_.end(),
                                     [&](const HitTarget& t) { return t.Contains(p); });
    if (!covered) return p;
  }
  return std::nullopt;
}

void UiSystem::RegisterSprite(std::string name, SpriteShape shape) {
  ++spritesVersion_;
  // The size is read before the push, so it is the index the new shape will get. A known name
  // keeps its index and has its shape replaced there, which leaves indices already handed out
  // valid.
  const auto [it, added] =
      spriteIndex_.try_emplace(std::move(name), static_cast<int>(spriteShapes_.size()));
  if (added) {
    spriteShapes_.push_back(std::move(shape));
  } else {
    spriteShapes_[it->second] = std::move(shape);
  }
}

int UiSystem::SpriteIndex(std::string_view name) const {
  const auto it = spriteIndex_.find(name);
  return it == spriteIndex_.end() ? -1 : it->second;
}

// The pointer goes into the shape vector: registering a new name may move the shapes and leave it
// dangling, and registering the same name again changes the shape it points to.
const SpriteShape* UiSystem::FindSprite(std::string_view name) const {
  const int index = SpriteIndex(name);
  return index < 0 ? nullptr : &spriteShapes_[index];
}

}  // namespace engine

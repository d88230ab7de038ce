/*
 * Builds screen elements from code and leaves small behaviours on some of them. Element makes a
 * child object and has Rect apply its Place; Label and Picture add a component to that, and
 * PushButton and Panel are put together from these two. OffLook and FitToCanvasHeight then run
 * each frame, following a button's state and the canvas height.
 */
#include "game/screens/UiBuild.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/art/Palette.h"

namespace tessaro::ui {

void FitToCanvasHeight::Update() {
  // Capped at 1, so a tall canvas never enlarges the content. Content laid out for 1360 units gets
  // 1080 / 1360, about 0.79, on a canvas 1080 high.
  const float fit = std::min(1.0f, engine().ui().canvasSize().y / height);
  transform().set_localScale({fit, fit, 1.0f});
}

void OffLook::Update() {
  engine::Button* b = button.get();
  engine::Image* f = face.get();
  if (!b || !f) return;
  const bool off = !b->interactable;
  // The alpha is written only when the state flips; a new button counts as shown on.
  if (off == shownOff_) return;
  shownOff_ = off;
  f->color.w = off ? kOffAlpha : 1.0f;
}

engine::RectTransform& Rect(engine::GameObject& object, const Place& place) {
  auto* rect = object.GetComponent<engine::RectTransform>();
  if (!rect) rect = &object.AddComponent<engine::RectTransform>();
  rect->anchorMin = place.anchor;
  // A negative x, the default, means no stretch: both anchors then take the same point.
  rect->anchorMax = place.anchorMax.x < 0.0f ? place.anchor : place.anchorMax;
  rect->pivot = place.pivot;
  rect->sizeDelta = place.size;
  rect->set_anchoredPosition(place.offset);
  return *rect;
}

engine::GameObject& Element(engine::Scene& scene, const std::string& name,
                            engine::Transform& parent, const Place& place) {
  engine::GameObject& object = scene.CreateObject(name, &parent);
  Rect(object, place);
  return object;
}

engine::Text& Label(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                    const Place& place, const std::string& text, float fontSize, glm::vec4 color,
                    engine::TextAlign align) {
  auto& label = Element(scene, name, parent, place).AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  label.alignment = align;
  return label;
}

engine::Image& Picture(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                       const Place& place, const std::string& sprite, glm::vec4 color,
                       float cornerRadius) {
  auto& image = Element(scene, name, parent, place).AddComponent<engine::Image>();
  image.sprite = sprite;
  image.color = color;
  image.cornerRadius = cornerRadius;
  return image;
}

engine::GameObject& PushButton(engine::Scene& scene, const std::string& name,
                               engine::Transform& parent, const Place& place,
                               const std::string& caption, glm::vec4 color,
                               std::function<void()> onClick) {
  engine::Image& face = Picture(scene, name, parent, place, "", color, place.size.y / 2.0f);
  engine::GameObject& button = face.gameObject();
  auto& press = button.AddComponent<engine::Button>();
  press.AddListener(std::move(onClick));
  auto& look = button.AddComponent<OffLook>();
  look.button = press;
  look.face = face;
  // Caption looks this label up by the name "Text", so the two must change together. The font
  // follows the height: a button 110 high gets 46.2.
  engine::Text& text = Label(scene, "Text", button.transform(), Stretch(), caption,
                             place.size.y * 0.42f, glm::vec4(1.0f));
  text.raycastTarget = false;
  text.bold = true;
  return button;
}

engine::Text& Caption(engine::GameObject& button) {
  // Nothing is checked on the way, so the object must come from PushButton and still have its
  // label.
  return *button.transform().Find("Text")->gameObject().GetComponent<engine::Text>();
}

engine::Transform& Panel(engine::Scene& scene, engine::Transform& canvas, const char* name,
                         glm::vec2 cardSize, engine::GameObject*& panel) {
  panel = &Picture(scene, name, canvas, Stretch(), "", palette::kDim).gameObject();
  engine::Image& card = Picture(scene, "Card", panel->transform(),
                                {.offset = {0, 40}, .size = cardSize}, "", palette::kCard, 48);
  // The card sits 40 above the centre, so the extra 160 leaves 40 free above it and 120 below when
  // the canvas is exactly this high.
  card.gameObject().AddComponent<FitToCanvasHeight>().height = cardSize.y + 160.0f;
  return card.transform();
}

}  // namespace tessaro::ui

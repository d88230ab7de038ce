#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class Image;
class RectTransform;
}  // namespace engine

namespace tessaro::ui {

// Keeps a screen laid out for the portrait canvas whole on a shorter one (a landscape
// window): scales it down, around its centre, until its height fits.
class FitToCanvasHeight : public engine::Behaviour<FitToCanvasHeight> {
 public:
  float height = 1920.0f;  // the height the content was laid out for, in canvas units

 protected:
  void Update() override;
};

// Fades a button's face while the button takes no press (a collect already under way, a
// resume already asked for), so that it does not look pressable; back to full when it does.
class OffLook : public engine::Behaviour<OffLook> {
 public:
  static constexpr float kOffAlpha = 0.45f;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Image> face;

 protected:
  void Update() override;

 private:
  bool shownOff_ = false;
};

// Placement of a UI element in its parent: anchors (the same point twice for a fixed size),
// pivot, offset from the anchor point and size, in canvas units.
struct Place {
  glm::vec2 anchor{0.5f};
  glm::vec2 offset{0.0f};
  glm::vec2 size{100.0f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchorMax{-1.0f};  // stretch to this anchor when set
};

inline Place Stretch() {
  return {.anchor = {0, 0}, .size = {0, 0}, .anchorMax = {1, 1}};
}

engine::RectTransform& Rect(engine::GameObject& object, const Place& place);
engine::GameObject& Element(engine::Scene& scene, const std::string& name,
                            engine::Transform& parent, const Place& place);
engine::Text& Label(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                    const Place& place, const std::string& text, float fontSize, glm::vec4 color,
                    engine::TextAlign align = engine::TextAlign::MiddleCenter);
engine::Image& Picture(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                       const Place& place, const std::string& sprite, glm::vec4 color,
                       float cornerRadius = 0.0f);
// A rounded button with a centred caption.
engine::GameObject& PushButton(engine::Scene& scene, const std::string& name,
                               engine::Transform& parent, const Place& place,
                               const std::string& caption, glm::vec4 color,
                               std::function<void()> onClick);

// The caption of a PushButton.
engine::Text& Caption(engine::GameObject& button);
// A full-screen dim layer that takes every touch, with a card in the middle that a landscape
// window shows whole; answers the card, and sets `panel` to the layer.
engine::Transform& Panel(engine::Scene& scene, engine::Transform& canvas, const char* name,
                         glm::vec2 cardSize, engine::GameObject*& panel);

}  // namespace tessaro::ui

#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// The screen-space root of a UI tree. Canvas units have their origin at the bottom-left of
// the screen, y up; the canvas is as wide as its reference resolution and as tall as the
// window's shape asks (portrait phones of any aspect keep the layout's width).
// A canvas sits on a root object: the UI system keeps that object's centre at the screen's
// centre, so every element's world position is in canvas units.
class Canvas final : public Behaviour<Canvas> {
 public:
  static inline const glm::vec2 kDefaultReferenceResolution{1080.0f, 1920.0f};

  glm::vec2 referenceResolution = kDefaultReferenceResolution;

  // Width ref.x, height ref.x * screen height / screen width.
  static glm::vec2 SizeFor(glm::vec2 referenceResolution, glm::ivec2 screenSize);
  glm::vec2 size() const;
  bool isRoot() const;
  // Moves a root canvas's object to the centre of the canvas area; others are left alone.
  void PlaceRoot();

 protected:
  // Placed at once, so components waking after it already read world positions in canvas units.
  void Awake() override { PlaceRoot(); }
};

}  // namespace engine

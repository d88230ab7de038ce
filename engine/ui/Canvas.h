#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// The screen-space root of a UI tree. Canvas units have their origin at the bottom-left of
// the screen, y up. A canvas unit is half a screen point (the reference 1080 x 1920 layout
// fills a 540 x 960 window), so the interface keeps its size in points on any window shape:
// a wide window shows more canvas, not bigger buttons. Only a window too small to hold the
// layout's smallest size at that scale (the reference width, three quarters of its height)
// shrinks the interface, evenly, until that fits.
// A canvas sits on a root object: the UI system keeps that object's centre at the screen's
// centre, so every element's world position is in canvas units.
class Canvas final : public Behaviour<Canvas> {
 public:
  static inline const glm::vec2 kDefaultReferenceResolution{1080.0f, 1920.0f};
  static constexpr float kPointsPerUnit = 0.5f;

  glm::vec2 referenceResolution = kDefaultReferenceResolution;

  // The canvas area for a window of `screenSize` points: the window's shape, at half a point a
  // unit, or larger where the window cannot hold ref.x by 0.75 ref.y at that scale.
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

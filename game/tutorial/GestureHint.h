#pragma once

#include "engine/scene/GameObject.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace tessaro {

class TutorialPlayer;

// A finger that shows the gesture over and over while the character waits for it: it comes
// down, holds while a ring grows like the charge, then lifts, and the ring lets go. It hides
// while the pointer is held (the player is doing it) and once no press is taken any more.
class GestureHint : public engine::Behaviour<GestureHint> {
 public:
  static constexpr float kCycleSeconds = 2.6f;

  engine::Ref<TutorialPlayer> player;
  engine::Ref<engine::GameObject> visual;  // everything drawn; shown and hidden as a whole
  engine::Ref<engine::RectTransform> hand;
  engine::Ref<engine::RectTransform> ring;
  engine::Ref<engine::Image> ringImage;
  glm::vec2 restPosition{0.0f};  // of the hand, touching the ring's centre

 protected:
  void Update() override;

 private:
  void Pose(float t);

  float clock_ = 0.0f;
};

}  // namespace tessaro

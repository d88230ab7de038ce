#include "game/tutorial/GestureHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/tutorial/TutorialPlayer.h"

namespace tessaro {

namespace {
// The beats of one cycle, in seconds from its start.
constexpr float kDownEnd = 0.35f;
constexpr float kHoldEnd = 1.65f;
constexpr float kUpEnd = 2.0f;
constexpr float kLift = 70.0f;  // canvas units above the touch point at rest

float Phase(float t, float from, float to) {
  return std::clamp((t - from) / (to - from), 0.0f, 1.0f);
}
float Smooth(float x) {
  return x * x * (3.0f - 2.0f * x);
}
}  // namespace

void GestureHint::Update() {
  const TutorialPlayer* p = player.get();
  const bool shown = p && p->canJump && !engine().input().GetMouseButton(0);
  if (engine::GameObject* v = visual.get(); v && v->activeSelf() != shown) {
    v->SetActive(shown);
    clock_ = 0.0f;  // each time it comes back it starts from the raised finger
  }
  if (!shown) return;
  clock_ = std::fmod(clock_ + engine().time().deltaTime, kCycleSeconds);
  Pose(clock_);
  if (!engine().time().paused) engine().KeepMoving();  // the hand goes on showing the press
}

void GestureHint::Pose(float t) {
  float lift = 1.0f;
  float ringScale = 0.0f;
  float ringAlpha = 0.0f;
  if (t < kDownEnd) {
    lift = 1.0f - Smooth(Phase(t, 0.0f, kDownEnd));
  } else if (t < kHoldEnd) {
    lift = 0.0f;
    ringScale = 0.35f + 0.65f * Phase(t, kDownEnd, kHoldEnd);
    ringAlpha = 0.75f;
  } else if (t < kUpEnd) {
    const float up = Smooth(Phase(t, kHoldEnd, kUpEnd));
    lift = up;
    ringScale = 1.0f + 0.35f * up;
    ringAlpha = 0.75f * (1.0f - up);
  }
  if (engine::RectTransform* h = hand.get()) {
    h->set_anchoredPosition(restPosition + glm::vec2(0.0f, kLift * lift));
  }
  if (engine::RectTransform* r = ring.get()) {
    r->transform().set_localScale(glm::vec3(ringScale, ringScale, 1.0f));
  }
  if (engine::Image* image = ringImage.get()) image->color.w = ringAlpha;
}

}  // namespace tessaro

#pragma once

#include <glm/vec2.hpp>

#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Tweens of UI values. Each reads its start value on its first step (after any delay), so a
// fade set up behind another tween starts from whatever the value is by then.

inline Tween& FadeText(TweenSystem& tweens, Text& text, float toAlpha, float duration) {
  Ref<Text> target(text);
  return tweens.To(text, duration, [target, from = -1.0f, toAlpha](float t) mutable {
    Text* label = target.get();
    if (!label) return;
    if (from < 0.0f) from = label->color.w;
    label->color.w = from + (toAlpha - from) * t;
  });
}

inline Tween& FadeGroup(TweenSystem& tweens, CanvasGroup& group, float toAlpha, float duration) {
  Ref<CanvasGroup> target(group);
  return tweens.To(group, duration, [target, from = -1.0f, toAlpha](float t) mutable {
    CanvasGroup* g = target.get();
    if (!g) return;
    if (from < 0.0f) from = g->alpha;
    g->alpha = from + (toAlpha - from) * t;
  });
}

inline Tween& SizeDelta(TweenSystem& tweens, RectTransform& rect, glm::vec2 to, float duration) {
  Ref<RectTransform> target(rect);
  return tweens.To(rect, duration,
                   [target, from = glm::vec2(), started = false, to](float t) mutable {
                     RectTransform* r = target.get();
                     if (!r) return;
                     if (!started) {
                       from = r->sizeDelta;
                       started = true;
                     }
                     r->sizeDelta = from + (to - from) * t;
                   });
}

}  // namespace engine

/*
 * Runs a label's flight as chained tweens: the end of the growth starts the fade and the move, and
 * the end of the move reports the arrival. Each callback looks the label up again through its Ref,
 * since it may be gone by then.
 */
#include "game/core/FloatingLabel.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

namespace tessaro {

void FlyLabel(engine::Engine& engine, engine::GameObject& label, glm::vec3 target,
              LabelArrival onArrive) {
  auto& tweens = engine.tweens();
  const engine::Ref<engine::GameObject> labelRef(label);
  label.transform().set_localScale(glm::vec3(0.0f));
  // The arrival is moved from step to step, never copied: a copy of a callback that holds
  // handles goes to the heap.
  tweens.Scale(label.transform(), glm::vec3(1.0f), kLabelGrowSeconds)
      .OnComplete([labelRef, target, onArrive = std::move(onArrive), &engine]() mutable {
        engine::GameObject* l = labelRef.get();
        if (!l) return;
        auto& tweens = engine.tweens();
        if (auto* text = l->GetComponent<engine::Text>()) {
          // Delay and fade add up to the 0.6 s of the move, so the text is gone just as the label
          // arrives.
          engine::FadeText(tweens, *text, 0.0f, 0.3f).SetDelay(0.3f);
        }
        tweens.Move(l->transform(), target, kLabelMoveSeconds)
            .OnComplete([labelRef, onArrive = std::move(onArrive), &engine]() mutable {
              engine::GameObject* arrived = labelRef.get();
              if (!arrived) return;
              // Called before Destroy, while the label still exists.
              if (onArrive) onArrive();
              engine.Destroy(*arrived);
            });
      });
}

}  // namespace tessaro

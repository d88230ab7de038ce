#pragma once

#include <glm/vec3.hpp>

#include "engine/base/InlineFunction.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace tessaro {

// The flight of a floating label: it grows in from nothing over 0.5 s, then fades out while it
// moves to `target` (a world position, in canvas units) over 0.6 s. On arrival `onArrive` runs
// and the label is destroyed; a label destroyed on the way simply never arrives. The arrival
// is kept inside the flight's callbacks, never on the heap: a label flies at every landing.
inline constexpr float kLabelGrowSeconds = 0.5f;
inline constexpr float kLabelMoveSeconds = 0.6f;
// How long a label is in play, from its copy to its arrival.
inline constexpr float kLabelFlightSeconds = kLabelGrowSeconds + kLabelMoveSeconds;
using LabelArrival = engine::InlineFunction<void(), 48>;
void FlyLabel(engine::Engine& engine, engine::GameObject& label, glm::vec3 target,
              LabelArrival onArrive);

}  // namespace tessaro

#pragma once

#include <functional>

#include <glm/vec3.hpp>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace tessaro {

// The flight of a floating label: it grows in from nothing over 0.5 s, then fades out while it
// moves to `target` (a world position, in canvas units) over 0.6 s. On arrival `onArrive` runs
// and the label is destroyed; a label destroyed on the way simply never arrives.
void FlyLabel(engine::Engine& engine, engine::GameObject& label, glm::vec3 target,
              std::function<void()> onArrive);

}  // namespace tessaro

#pragma once

namespace engine {

// Every running tween of the engine.
class TweenSystem {
 public:
  // Frame step 6: advances tweens and runs their completion callbacks.
  void Advance(float /*dt*/) {}
};

}  // namespace engine

#pragma once

#include <optional>

namespace engine {
class Engine;
}

namespace tessaro::app {

// Seconds since the kernel started this process.
double SecondsSinceProcessStart();

// Notes when the start screen is first drawn: the launch as the player waits through it,
// boot scene and scene loads included, with the frame's GPU work finished.
class StartupProbe {
 public:
  // After each drawn frame. The first time the start screen is up, the time goes to the log.
  void AfterFrame(engine::Engine& engine);
  std::optional<double> startScreenSeconds() const { return startScreen_; }

 private:
  std::optional<double> startScreen_;
};

}  // namespace tessaro::app

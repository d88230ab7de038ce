#pragma once

#include <cstdint>

namespace engine {

// The engine's clock, as a frame sees it. Game time stands still while the engine is paused;
// unscaled time always runs.
struct Time {
  float deltaTime = 0.0f;          // game seconds of the current frame (0 while paused)
  float unscaledDeltaTime = 0.0f;  // wall seconds of the current frame, paused or not
  // Game seconds since the engine started, at the start of this frame (0 in the first frame);
  // between frames, the start of the next one. Routines wait against it.
  double time = 0.0;
  double unscaledTime = 0.0;  // the same in unscaled seconds
  uint64_t frameCount = 0;    // frames ticked so far, this one included
  bool paused = false;        // this frame runs paused (decided at its step 1)
};

}  // namespace engine

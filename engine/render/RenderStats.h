#pragma once

#include <cstdint>

namespace engine {

// What drawing one frame cost on our side.
struct RenderStats {
  int drawCalls = 0;
  // Seconds of CPU time spent in our drawing code, from the start of the frame up to the
  // swap or read-back (the GL driver's work after that is not ours to count).
  double cpuSeconds = 0.0;
};

}  // namespace engine

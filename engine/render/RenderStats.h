#pragma once

#include <cstdint>

namespace engine {

// What drawing one frame cost on our side.
struct RenderStats {
  int drawCalls = 0;
  int shadowPasses = 0;  // 1 when the shadow map was drawn again this frame
  // Seconds the main thread spent in our drawing code, from the start of the frame up to the
  // swap or read-back. Not what the frame costs: the driver's threads finish the work later.
  double mainThreadSeconds = 0.0;
};

}  // namespace engine

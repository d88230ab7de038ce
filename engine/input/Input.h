#pragma once

namespace engine {

// The primary pointer (mouse button 0 or the first touch), sampled once per frame.
class Input {
 public:
  // Frame step 1.
  void BeginFrame() {}
};

}  // namespace engine

#pragma once

namespace engine {

// Plays audio clips through a backend (the sound device, or a silent recorder).
class AudioSystem {
 public:
};

}  // namespace engine

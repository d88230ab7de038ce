#pragma once

namespace engine {

// Services of the device the game runs on.
class Device {
 public:
};

}  // namespace engine

#pragma once

#include <glm/vec2.hpp>

namespace tessaro::layout {

// The play screen is laid out on a 1080 x 1920 canvas (portrait).
inline constexpr glm::vec2 kCanvas{1080.0f, 1920.0f};
// The run's diamond and coin counters, offsets from the screen's top-left corner. Flying
// pickups end over these icons.
inline constexpr glm::vec2 kDiamondIcon{80.0f, -80.0f};
inline constexpr glm::vec2 kCoinIcon{80.0f, -160.0f};

// Anchor points of a parent's rect (0,0 bottom-left, 1,1 top-right).
inline constexpr glm::vec2 kTop{0.5f, 1.0f};
inline constexpr glm::vec2 kBottom{0.5f, 0.0f};
inline constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
inline constexpr glm::vec2 kTopRight{1.0f, 1.0f};
inline constexpr glm::vec2 kLeftMiddle{0.0f, 0.5f};
inline constexpr glm::vec2 kRightMiddle{1.0f, 0.5f};

}  // namespace tessaro::layout

#pragma once

#include <glm/vec4.hpp>

namespace tessaro::palette {

// A calm palette: warm neutrals with soft teal and coral accents.
inline constexpr glm::vec4 kCharacter{0.24f, 0.29f, 0.42f, 1.0f};
inline constexpr glm::vec4 kGround{0.90f, 0.88f, 0.84f, 1.0f};
inline constexpr glm::vec4 kChargeA{1.0f, 0.86f, 0.45f, 1.0f};
inline constexpr glm::vec4 kChargeB{1.0f, 0.97f, 0.85f, 1.0f};
inline constexpr glm::vec4 kDiamond{0.45f, 0.80f, 0.95f, 1.0f};
inline constexpr glm::vec4 kCoin{0.98f, 0.78f, 0.25f, 1.0f};
inline constexpr glm::vec4 kBurst{1.0f, 0.93f, 0.70f, 1.0f};  // a landing's ring

inline constexpr glm::vec4 kInk{0.22f, 0.26f, 0.36f, 1.0f};      // main text
inline constexpr glm::vec4 kSoftInk{0.40f, 0.44f, 0.52f, 1.0f};  // secondary text
inline constexpr glm::vec4 kAccent{0.33f, 0.66f, 0.70f, 1.0f};   // buttons, progress
inline constexpr glm::vec4 kTrack{0.86f, 0.88f, 0.90f, 0.9f};    // empty progress bar
inline constexpr glm::vec4 kCard{0.99f, 0.98f, 0.96f, 1.0f};     // panels
inline constexpr glm::vec4 kDim{0.10f, 0.12f, 0.18f, 0.45f};     // behind panels
inline constexpr glm::vec4 kGold{0.98f, 0.78f, 0.25f, 1.0f};
inline constexpr glm::vec4 kWarm{0.90f, 0.45f, 0.40f, 1.0f};        // warnings
inline constexpr glm::vec4 kVeil{0.93f, 0.91f, 0.87f, 0.95f};       // behind the start screen
inline constexpr glm::vec4 kSoftAccent{0.55f, 0.62f, 0.74f, 1.0f};  // second buttons
inline constexpr glm::vec4 kGoldButton{0.93f, 0.66f, 0.22f, 1.0f};  // paid actions

}  // namespace tessaro::palette

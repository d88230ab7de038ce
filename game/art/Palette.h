#pragma once

#include <glm/vec4.hpp>

namespace tessaro::palette {

// A calm palette: warm neutrals with teal and coral accents. Every text stands at 4.5:1 or
// more against what lies behind it (the ground and its haze, a card, the veil, a button's
// face), so the secondary and accent colours are deeper than their pastel neighbours.
inline constexpr glm::vec4 kCharacter{0.24f, 0.29f, 0.42f, 1.0f};
inline constexpr glm::vec4 kGround{0.90f, 0.88f, 0.84f, 1.0f};
inline constexpr glm::vec4 kChargeA{1.0f, 0.86f, 0.45f, 1.0f};
inline constexpr glm::vec4 kChargeB{1.0f, 0.97f, 0.85f, 1.0f};
inline constexpr glm::vec4 kDiamond{0.45f, 0.80f, 0.95f, 1.0f};
inline constexpr glm::vec4 kCoin{0.98f, 0.78f, 0.25f, 1.0f};
inline constexpr glm::vec4 kBurst{0.50f, 0.82f, 0.86f, 1.0f};  // a landing's ring

inline constexpr glm::vec4 kInk{0.22f, 0.26f, 0.36f, 1.0f};          // main text
inline constexpr glm::vec4 kSoftInk{0.33f, 0.37f, 0.45f, 1.0f};      // secondary text
inline constexpr glm::vec4 kAccent{0.14f, 0.42f, 0.47f, 1.0f};       // buttons, progress
inline constexpr glm::vec4 kTrack{0.86f, 0.88f, 0.90f, 0.9f};        // empty progress bar
inline constexpr glm::vec4 kMutedButton{0.72f, 0.69f, 0.64f, 1.0f};  // an action not paid for
inline constexpr glm::vec4 kCard{0.99f, 0.98f, 0.96f, 1.0f};         // panels
inline constexpr glm::vec4 kDim{0.10f, 0.12f, 0.18f, 0.45f};         // behind panels
inline constexpr glm::vec4 kGold{0.98f, 0.78f, 0.25f, 1.0f};
inline constexpr glm::vec4 kWarm{0.70f, 0.25f, 0.21f, 1.0f};        // warnings
inline constexpr glm::vec4 kVeil{0.93f, 0.91f, 0.87f, 0.95f};       // behind the start screen
inline constexpr glm::vec4 kSoftAccent{0.36f, 0.41f, 0.54f, 1.0f};  // second buttons
inline constexpr glm::vec4 kGoldButton{0.62f, 0.38f, 0.06f, 1.0f};  // paid actions

}  // namespace tessaro::palette

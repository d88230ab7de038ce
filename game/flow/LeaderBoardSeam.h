#pragma once

namespace engine {
class Engine;
}

namespace tessaro {

// Opens the leaderboard: shows it to a signed-in player, else signs in first and shows it on
// success. The game-services connection sits behind this one call.
void ShowLeaderBoard(engine::Engine& engine);

}  // namespace tessaro

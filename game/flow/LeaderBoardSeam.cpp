#include "game/flow/LeaderBoardSeam.h"

#include "engine/core/Engine.h"

namespace tessaro {

void ShowLeaderBoard(engine::Engine& engine) {
  // No game-services connection is built into this version: the button says so in the log.
  engine.log().Write("leaderboard: no game-services connection");
}

}  // namespace tessaro
